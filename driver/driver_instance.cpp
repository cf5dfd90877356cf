#include "driver/driver_instance.h"

#include <new>

namespace {
Jetter theDriver;
}

Jetter &driverInstance()
{
    return theDriver;
}

// The constructor sets every member, those a zero-initialised static would hold too, and
// the destructor and constructor between them reset the per-object exchange state.
void rebuildDriverInstance()
{
    theDriver.~Jetter();
    new (&theDriver) Jetter;
}
