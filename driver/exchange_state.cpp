#include "driver/exchange_state.h"

#include <QMutex>

#include <map>
#include <memory>

#include "driver/scoped_lock.h"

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

ExchangeState &exchangeStateOf(const Jetter &driver)
{
    Registry &all = registry();
    ScopedLock lock(all.mutex);
    std::unique_ptr<ExchangeState> &state = all.states[&driver];
    if (!state)
        state.reset(new ExchangeState);
    return *state;
}

void forgetExchangeState(const Jetter &driver)
{
    Registry &all = registry();
    ScopedLock lock(all.mutex);
    all.states.erase(&driver);
}
