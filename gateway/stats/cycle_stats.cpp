// SPDX-License-Identifier: MIT
#include "gateway/stats/cycle_stats.h"

#include "hostcore/report/line_state_json.h"

// Counts exchanges and cycles and hands the figures to a callback. The counters are raised before
// the publishing check, so a report includes the event that triggered it. A line change skips the
// one-second limit but restarts it, as publishNow notes the time.
void CycleStats::answered(const QByteArray &, const ExchangeResult &result)
{
    ++exchanges_;
    switch (result.kind) {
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
    publishAtMostOnceASecond();
}

void CycleStats::cycleEnded()
{
    ++cycles_;
    const auto now = std::chrono::steady_clock::now();
    // Measured from the previous cycle's end, or from construction for the first.
    cycleMs_ = std::chrono::duration<double, std::milli>(now - cycleStart_).count();
    cycleStart_ = now;
    publishAtMostOnceASecond();
}

void CycleStats::lineChanged(const LineState &line)
{
    line_ = lineStateJson(line);
    publishNow();
}

void CycleStats::publishAtMostOnceASecond()
{
    if (std::chrono::steady_clock::now() - lastPublished_ >= std::chrono::seconds(1))
        publishNow();
}

void CycleStats::publishNow()
{
    if (!publish_)
        return;
    lastPublished_ = std::chrono::steady_clock::now();
    // Starts from a copy, so the counters don't end up in the stored line state.
    nlohmann::json stats = line_;
    stats["cycles"] = cycles_;
    stats["exchanges"] = exchanges_;
    stats["good"] = good_;
    stats["retries"] = retries_;
    stats["givenUp"] = givenUp_;
    stats["cycleMs"] = cycleMs_;
    publish_(stats);
}
