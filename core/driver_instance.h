// SPDX-License-Identifier: MIT
#ifndef JETTER_DRIVER_INSTANCE_H
#define JETTER_DRIVER_INSTANCE_H

#include "jetter/jetter_object.h"

struct ExchangeState;

// Defined in driver_instance.cpp, the state before the object: built before it and
// destroyed after it, so the object's constructor and destructor find it. Reached through
// the functions below only; inline, since every export and several steps of an exchange
// ask for them.
namespace instance_storage {
__attribute__((visibility("hidden"))) extern ExchangeState state;
__attribute__((visibility("hidden"))) extern Jetter driver;
} // namespace instance_storage

// The library's one driver object, built by a static initialiser when the library is
// loaded and destroyed when it is unloaded. Every export works on it.
inline Jetter &driverInstance()
{
    return instance_storage::driver;
}

// The exchange state of the library's driver object when `driver` is that object, else
// null (see exchange_state.h).
inline ExchangeState *instanceStateFor(const Jetter &driver)
{
    return &driver == &instance_storage::driver ? &instance_storage::state : nullptr;
}

// Destroys the driver object and builds a new one in its place, as unloading and loading
// the library again would. No export resets the object, so a harness that links the
// driver's objects (the fuzzers) starts every run from here. Never exported.
__attribute__((visibility("hidden"))) void rebuildDriverInstance();

#endif
