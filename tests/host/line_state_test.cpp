// SPDX-License-Identifier: MIT
// A station's state through answers and timeouts, several stations taking turns: each
// change is reported once, and a station that answers after a silence is up again.

#include <gtest/gtest.h>

#include "hostcore/exchange/line_state.h"

namespace {
struct StationEvent {
    int station;
    bool answered; // false: its reply timed out
    bool changed;
    StationCondition after;
};

TEST(LineState, EachChangeOfAStationIsReportedOnce)
{
    const StationEvent events[] = {
        {1, true, true, StationCondition::Up},      {1, true, false, StationCondition::Up},
        {2, true, true, StationCondition::Up},      {1, true, false, StationCondition::Up},
        {2, false, true, StationCondition::Silent}, {2, false, false, StationCondition::Silent},
        {1, true, false, StationCondition::Up},     {2, true, true, StationCondition::Up},
        {2, false, true, StationCondition::Silent}, {2, true, true, StationCondition::Up},
        {1, false, true, StationCondition::Silent}, {1, true, true, StationCondition::Up},
    };
    LineState line;
    const WallClock::time_point at = WallClock::now();
    line.linkUp(at, QStringLiteral("open"));
    int step = 0;
    for (const StationEvent &event : events) {
        const bool changed = event.answered
                                 ? line.answered(event.station, at)
                                 : line.timedOut(event.station, at, QStringLiteral("no reply"));
        EXPECT_EQ(changed, event.changed) << "step " << step;
        EXPECT_EQ(line.station(event.station).condition, event.after) << "step " << step;
        ++step;
    }
}
} // namespace
