// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_CYCLE_PACER_H
#define JETTER_HOSTCORE_EXCHANGE_CYCLE_PACER_H

// --interval: cycles start at a fixed period, from the start of one to the start of the next.
// The loop tells the pacer of every cycle end, from the one place where a cycle ends, and
// asks it whenever a cycle is to begin. A cycle that took longer than the period is
// followed at once, and the period counts from that late start, so a stall is not made up
// for by a burst of cycles.

#include <functional>

#include "hostcore/exchange/interruptible_wait.h"

class CyclePacer {
public:
    explicit CyclePacer(Clock::duration interval) : interval_(interval) {}

    void cycleEnded() { ended_ = true; }

    // Waits until the time given; false when interrupted first.
    using Wait = std::function<bool(Clock::time_point)>;

    // When a cycle is to begin: the first begins at once; after a cycle ended, waits until
    // the next one is due, with `wait`. False when interrupted meanwhile.
    bool waitForCycleStart(const Wait &wait);
    // Without a period the cycles start back to back: no need to ask.
    bool paces() const { return interval_ > Clock::duration::zero(); }

private:
    Clock::duration interval_;
    Clock::time_point cycleStart_;
    bool ended_ = false;
};

#endif
