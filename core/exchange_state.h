// SPDX-License-Identifier: MIT
#ifndef JETTER_EXCHANGE_STATE_H
#define JETTER_EXCHANGE_STATE_H

// What the exchange keeps about the variable in flight beyond the members of Jetter, whose
// layout is the host's and has no room for it. Kept beside each driver object, in library
// storage, and guarded by that object's listMutex (the reports only by being the exchange
// thread's own).

#include <QList>

#include <cstdint>
#include <vector>

#include "core/cyclic_frame_cache.h"
#include "core/driver_instance.h"
#include "core/list_upkeep.h"
#include "core/parked_requests.h"
#include "jetter/jetter_object.h"

// One call of the host's callback, as it was decided when its once-read ended.
struct OnceReadReport {
    std::int32_t callbackTag;
    std::int32_t hostId;
    std::int32_t hostSubId;
    std::int32_t status;
};

struct ExchangeState {
    ExchangeState() = default;
    ExchangeState(const ExchangeState &) = delete;
    ExchangeState &operator=(const ExchangeState &) = delete;

    // Back to the state of a new object; the parked records are destroyed.
    void reset();

    // Bumped by every rebuild of the cyclic read list. Freed entries' addresses are reused,
    // so a rebuild is told by this count, never by comparing entry pointers.
    std::uint64_t readListGeneration = 0;
    // The generation of the cyclic list when the variable in flight was scheduled, and
    // that variable's station.
    std::uint64_t scheduledGeneration = 0;
    std::int32_t scheduledStation = 0;
    // The head of the cyclic list as the first rebuild since that schedule found it: a
    // cyclic read in flight is that head until it finishes, so a read finished after a
    // rebuild is described from here. Copied at the rebuild, not at every schedule.
    VarInfo scheduled;
    // The requests served, kept (owned) so that the next ones reuse the records and their
    // frame bytes instead of allocating them again (see retireHead and appendParked in the
    // request queue, whose type this is).
    ParkedRequests parkedRequests;
    // The frames of the cyclic list's one-frame entries, kept between passes.
    CyclicFrameCache cyclicFrames;
    // The upkeep of the write and the once-read list: their entries' addresses and their
    // spare entries.
    ListUpkeep writeUpkeep;
    ListUpkeep onceReadUpkeep;

    // Once-read reports made while the lists were locked, for the host's callback once every
    // lock is released (see once_read_reports.h). Only the exchange thread touches them.
    std::vector<OnceReadReport> reports;
    bool deliveringReports = false;
};

// The state of a driver object other than the library's own, made empty on first use.
ExchangeState &registeredState(const Jetter &driver);

// The state of `driver`, made empty on first use. Its members are guarded as said above;
// finding it needs no lock. The library's own driver object, the one that exchanges and
// asks several times an exchange, finds its state beside it, inline.
inline ExchangeState &exchangeStateOf(const Jetter &driver)
{
    if (ExchangeState *state = instanceStateFor(driver))
        return *state;
    return registeredState(driver);
}

// Drops the state of a driver object that is being destroyed.
void forgetExchangeState(const Jetter &driver);

#endif
