#ifndef JETTER_DRIVER_INSTANCE_H
#define JETTER_DRIVER_INSTANCE_H

#include "jetter/jetter_object.h"

// The library's one driver object, built by a static initialiser when the library is
// loaded and destroyed when it is unloaded. Every export works on it.
Jetter &driverInstance();

#endif
