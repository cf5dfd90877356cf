// SPDX-License-Identifier: MIT
#include "hostcore/exchange/cycle_pacer.h"

bool CyclePacer::waitForCycleStart(const Wait &wait)
{
    // Without a period the cycles start back to back and the clock need not be read.
    if (interval_ <= Clock::duration::zero())
        return true;
    const Clock::time_point now = Clock::now();
    const bool paced = ended_;
    ended_ = false;
    if (!paced) {
        cycleStart_ = now;
        return true;
    }
    const Clock::time_point due = cycleStart_ + interval_;
    if (now >= due) {
        cycleStart_ = now;
        return true;
    }
    cycleStart_ = due;
    return wait(due);
}
