#include "driver/driver_instance.h"

namespace {
Jetter theDriver;
}

Jetter &driverInstance()
{
    return theDriver;
}
