// SPDX-License-Identifier: MIT
#include "core/driver_instance.h"

#include <new>

#include "core/exchange_state.h"

namespace instance_storage {
// In this order: see driver_instance.h.
ExchangeState state;
Jetter driver;
} // namespace instance_storage

// The constructor sets every member, those a zero-initialised static would hold too, and
// the destructor and constructor between them reset the per-object exchange state.
void rebuildDriverInstance()
{
    instance_storage::driver.~Jetter();
    new (&instance_storage::driver) Jetter;
}
