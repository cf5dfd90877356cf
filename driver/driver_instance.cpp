// SPDX-License-Identifier: MIT
#include "core/driver_instance.h"

#include <new>

#include "core/exchange_state.h"

namespace {
// Defined before the driver object: built before it and destroyed after it, so the
// object's constructor and destructor find it.
ExchangeState theInstanceState;
Jetter theDriver;
} // namespace

Jetter &driverInstance()
{
    return theDriver;
}

ExchangeState *instanceStateFor(const Jetter &driver)
{
    return &driver == &theDriver ? &theInstanceState : nullptr;
}

// The constructor sets every member, those a zero-initialised static would hold too, and
// the destructor and constructor between them reset the per-object exchange state.
void rebuildDriverInstance()
{
    theDriver.~Jetter();
    new (&theDriver) Jetter;
}
