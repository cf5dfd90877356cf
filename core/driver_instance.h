// SPDX-License-Identifier: MIT
#ifndef JETTER_DRIVER_INSTANCE_H
#define JETTER_DRIVER_INSTANCE_H

#include "jetter/jetter_object.h"

// The library's one driver object, built by a static initialiser when the library is
// loaded and destroyed when it is unloaded. Every export works on it.
Jetter &driverInstance();

struct ExchangeState;

// The exchange state of the library's driver object when `driver` is that object, else
// null (see exchange_state.h).
ExchangeState *instanceStateFor(const Jetter &driver);

// Destroys the driver object and builds a new one in its place, as unloading and loading
// the library again would. No export resets the object, so a harness that links the
// driver's objects (the fuzzers) starts every run from here. Never exported.
__attribute__((visibility("hidden"))) void rebuildDriverInstance();

#endif
