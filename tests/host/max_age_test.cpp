// SPDX-License-Identifier: MIT
// The maximum age of a value: the configured one, or three times the longest pass of the last
// minute and at least a second; before the first pass is over, the time since it began.

#include <gtest/gtest.h>

#include "hostcore/exchange/max_age.h"

namespace {
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(MaxAge, IsThreeLongestPassesOfTheLastMinuteAtLeastASecond)
{
    const Clock::time_point start = Clock::now();
    MaxAge age(std::nullopt);
    EXPECT_EQ(age.at(start), seconds(1));
    age.passStarted(start);
    EXPECT_EQ(age.at(start + milliseconds(200)), seconds(1));
    EXPECT_EQ(age.at(start + milliseconds(500)), milliseconds(1500)) << "the first pass so far";

    // Passes of 100 ms, then one of 600 ms: 1.8 s, for a minute.
    Clock::time_point at = start;
    for (int pass = 0; pass < 5; ++pass)
        age.passStarted(at += milliseconds(100));
    EXPECT_EQ(age.at(at), seconds(1));
    age.passStarted(at += milliseconds(600));
    const Clock::time_point slow = at;
    for (int pass = 0; pass < 5; ++pass)
        age.passStarted(at += milliseconds(100));
    EXPECT_EQ(age.at(at), milliseconds(1800));
    EXPECT_EQ(age.at(slow + seconds(59)), milliseconds(1800));
    EXPECT_EQ(age.at(slow + seconds(61)), seconds(1)) << "the slow pass is over a minute ago";

    // Passes longer than a minute: the last one stands.
    age.passStarted(at += seconds(90));
    EXPECT_EQ(age.at(at + seconds(70)), seconds(270));
}

// Many short passes a second, and the longest of each second leaving the window in turn.
TEST(MaxAge, EachSecondsLongestPassLeavesAMinuteAfterIt)
{
    const Clock::time_point start = Clock::now();
    MaxAge age(std::nullopt);
    age.passStarted(start);
    Clock::time_point at = start;
    const auto flood = [&](int passes) {
        for (int pass = 0; pass < passes; ++pass)
            age.passStarted(at += std::chrono::microseconds(50));
    };
    flood(20000); // one second of 50 us passes
    age.passStarted(at += milliseconds(900)); // ends in second 1
    flood(20000);
    age.passStarted(at += milliseconds(500)); // ends in second 3
    flood(20000);
    EXPECT_EQ(age.at(at), milliseconds(2700));
    EXPECT_EQ(age.at(start + seconds(61) + milliseconds(999)), milliseconds(2700));
    EXPECT_EQ(age.at(start + seconds(62)), milliseconds(1500)) << "second 1 has left";
    EXPECT_EQ(age.at(start + seconds(64)), seconds(1)) << "only the 50 us passes' seconds";
    EXPECT_EQ(age.at(start + seconds(70)), seconds(1)) << "the last pass, 50 us, stands";
}

TEST(MaxAge, TheConfiguredOneStands)
{
    MaxAge age(milliseconds(250));
    age.passStarted(Clock::now());
    age.passStarted(Clock::now() + seconds(5));
    EXPECT_EQ(age.at(Clock::now() + seconds(5)), milliseconds(250));
}
} // namespace
