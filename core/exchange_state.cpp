// SPDX-License-Identifier: MIT
#include "core/exchange_state.h"

#include <QMutex>

#include <map>
#include <memory>

#include "core/driver_instance.h"
#include "core/scoped_lock.h"

namespace {
// One entry per driver object that has exchanged: in practice the library's one instance.
// The registry lock is only ever taken last and held for the lookup alone.
struct Registry {
    QMutex mutex;
    std::map<const Jetter *, std::unique_ptr<ExchangeState>> states;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

// Kept out of line, so that the instance's path, taken several times an exchange, is a
// compare and a return without the registry's register saves.
__attribute__((noinline)) ExchangeState &registeredState(const Jetter &driver)
{
    Registry &all = registry();
    ScopedLock lock(all.mutex);
    std::unique_ptr<ExchangeState> &state = all.states[&driver];
    if (!state)
        state.reset(new ExchangeState);
    return *state;
}
} // namespace

void ExchangeState::reset()
{
    readListGeneration = 0;
    scheduled = VarInfo();
    scheduledGeneration = 0;
    qDeleteAll(parkedRequests);
    parkedRequests.clear();
    reports.clear();
    deliveringReports = false;
}

// The library's own driver object is the one that exchanges, several times an exchange:
// its state lives beside it and is found without the registry's lock and lookup.
ExchangeState &exchangeStateOf(const Jetter &driver)
{
    if (ExchangeState *state = instanceStateFor(driver))
        return *state;
    return registeredState(driver);
}

void forgetExchangeState(const Jetter &driver)
{
    // Touched first, even for the instance, so that the registry is built before it.
    Registry &all = registry();
    if (ExchangeState *state = instanceStateFor(driver)) {
        state->reset();
        return;
    }
    ScopedLock lock(all.mutex);
    all.states.erase(&driver);
}
