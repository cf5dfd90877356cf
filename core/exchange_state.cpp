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
} // namespace

ExchangeState &registeredState(const Jetter &driver)
{
    Registry &all = registry();
    ScopedLock lock(all.mutex);
    std::unique_ptr<ExchangeState> &state = all.states[&driver];
    if (!state)
        state.reset(new ExchangeState);
    return *state;
}

void ExchangeState::reset()
{
    readListGeneration = 0;
    scheduledGeneration = 0;
    scheduledStation = 0;
    scheduled = VarInfo();
    parkedRequests.clear();
    cyclicFrames.clear();
    writeUpkeep.reset();
    onceReadUpkeep.reset();
    reports.clear();
    deliveringReports = false;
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
