#include "exchange/cycle_pacer.h"

bool CyclePacer::waitForCycleStart()
{
    if (!ended_)
        return true;
    ended_ = false;
    if (interval_ <= Clock::duration::zero())
        return true;
    const Clock::time_point due = cycleStart_ + interval_;
    const Clock::time_point now = Clock::now();
    if (now >= due) {
        cycleStart_ = now;
        return true;
    }
    cycleStart_ = due;
    return sleepUntil(due);
}
