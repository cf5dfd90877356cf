#ifndef JETTER_EXCHANGE_STATE_H
#define JETTER_EXCHANGE_STATE_H

// What the exchange keeps about the variable in flight beyond the members of Jetter, whose
// layout is the host's and has no room for it. Kept beside each driver object, in library
// storage, and guarded by that object's listMutex.

#include <cstdint>

#include "jetter/jetter_object.h"
#include "lists/request_queue.h"

struct ExchangeState {
    ExchangeState() = default;
    ~ExchangeState() { clearQueue(parkedRequests); }
    ExchangeState(const ExchangeState &) = delete;
    ExchangeState &operator=(const ExchangeState &) = delete;

    // Back to the state of a new object; the parked records are destroyed.
    void reset();

    // Bumped by every rebuild of the cyclic read list. Freed entries' addresses are reused,
    // so a rebuild is told by this count, never by comparing entry pointers.
    std::uint64_t readListGeneration = 0;
    // The variable in flight as it was when it was scheduled, and the generation of the
    // cyclic list then.
    VarInfo scheduled;
    std::uint64_t scheduledGeneration = 0;
    // The requests served, kept (owned) so that the next ones reuse the records and their
    // frame bytes instead of allocating them again (see retireHead and appendParked).
    RequestQueue parkedRequests;
};

// The state of `driver`, made empty on first use. The caller holds driver.listMutex.
ExchangeState &exchangeStateOf(const Jetter &driver);

// Drops the state of a driver object that is being destroyed.
void forgetExchangeState(const Jetter &driver);

#endif
