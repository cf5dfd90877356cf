#include "driver/exchange_state.h"

#include <QMutex>

#include <map>
#include <memory>

#include "driver/driver_instance.h"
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

// The library's own driver object is the one that exchanges, twice an exchange: its state
// is found without the registry's lock and lookup. The instance's constructor builds it
// (through forgetExchangeState), so it outlives the instance.
ExchangeState &instanceState()
{
    static ExchangeState state;
    return state;
}

bool isInstance(const Jetter &driver)
{
    return &driver == &driverInstance();
}
} // namespace

ExchangeState &exchangeStateOf(const Jetter &driver)
{
    if (isInstance(driver))
        return instanceState();
    Registry &all = registry();
    ScopedLock lock(all.mutex);
    std::unique_ptr<ExchangeState> &state = all.states[&driver];
    if (!state)
        state.reset(new ExchangeState);
    return *state;
}

void forgetExchangeState(const Jetter &driver)
{
    if (isInstance(driver)) {
        instanceState() = ExchangeState();
        return;
    }
    Registry &all = registry();
    ScopedLock lock(all.mutex);
    all.states.erase(&driver);
}
