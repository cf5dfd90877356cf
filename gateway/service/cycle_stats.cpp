// SPDX-License-Identifier: MIT
#include "service/cycle_stats.h"

#include "driverapi/result_codes.h"

// Counts replies by kind and publishes the running totals when a cycle ends. The totals are not
// reset by publishing.
void CycleStats::answered(const QByteArray &, const VarInfo &result)
{
    ++exchanges_;
    switch (resultKind(result.spare)) {
    case ResultKind::Good:
        ++good_;
        break;
    case ResultKind::Retry:
        ++retries_;
        break;
    case ResultKind::GivenUp:
        ++givenUp_;
        break;
    }
}

void CycleStats::cycleEnded()
{
    ++cycles_;
    const auto now = std::chrono::steady_clock::now();
    const double cycleMs = std::chrono::duration<double, std::milli>(now - cycleStart_).count();
    cycleStart_ = now;
    // Cycles of 300 ms publish at every fourth end, 1200 ms apart; `cycleMs` is then the length of
    // the fourth alone, not a mean.
    if (!publish_ || now - lastPublished_ < std::chrono::seconds(1))
        return;
    lastPublished_ = now;
    publish_({{"cycles", cycles_},
              {"exchanges", exchanges_},
              {"good", good_},
              {"retries", retries_},
              {"givenUp", givenUp_},
              {"cycleMs", cycleMs}});
}
