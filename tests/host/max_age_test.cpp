// SPDX-License-Identifier: MIT
// The maximum age of a value: the configured one, or three times the longest pass of the last
// minute and at least a second; before the first pass is over, the time since it began.

#include <gtest/gtest.h>

#include <vector>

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

// Many short passes a second, and the two long ones leaving the window a minute after each.
TEST(MaxAge, EachLongPassLeavesAMinuteAfterItAmongManyShortOnes)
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
    age.passStarted(at += milliseconds(900)); // ends at 1.9 s
    flood(20000);
    age.passStarted(at += milliseconds(500)); // ends at 3.4 s
    flood(20000);
    EXPECT_EQ(age.at(at), milliseconds(2700));
    EXPECT_EQ(age.at(start + milliseconds(61900)), milliseconds(2700));
    EXPECT_EQ(age.at(start + milliseconds(61901)), milliseconds(1500)) << "the 900 ms pass left";
    EXPECT_EQ(age.at(start + milliseconds(63400)), milliseconds(1500));
    EXPECT_EQ(age.at(start + milliseconds(63401)), seconds(1)) << "only 50 us passes are left";
    EXPECT_EQ(age.at(start + seconds(70)), seconds(1)) << "the last pass, 50 us, stands";
}

// The longest pass of the window kept as a staircase must agree with a look at every pass,
// for passes of every length and queries between them.
TEST(MaxAge, AgreesWithEveryPassOfTheLastMinute)
{
    struct Pass {
        Clock::time_point ended;
        Clock::duration length;
    };
    std::vector<Pass> passes;
    const Clock::time_point start = Clock::now();
    Clock::time_point at = start;
    MaxAge age(std::nullopt);
    age.passStarted(at);
    unsigned seed = 7;
    for (int pass = 0; pass < 3000; ++pass) {
        seed = seed * 1103515245u + 12345u;
        // Mostly short passes, now and then one of up to 20 s, so the longest changes often.
        const auto length = milliseconds(seed % 16 == 0 ? (seed >> 8) % 20000 : (seed >> 8) % 300);
        at += length;
        age.passStarted(at);
        passes.push_back({at, length});
        for (const milliseconds later : {milliseconds(0), milliseconds(40), milliseconds(30000)}) {
            const Clock::time_point now = at + later;
            Clock::duration longest{0};
            for (const Pass &seen : passes)
                if (now - seen.ended <= std::chrono::minutes(1))
                    longest = std::max(longest, seen.length);
            if (longest == Clock::duration::zero())
                longest = length;
            ASSERT_EQ(age.at(now), std::max<Clock::duration>(seconds(1), 3 * longest))
                << "pass " << pass << ", " << later.count() << " ms after it";
        }
    }
}

TEST(MaxAge, TheConfiguredOneStands)
{
    MaxAge age(milliseconds(250));
    age.passStarted(Clock::now());
    age.passStarted(Clock::now() + seconds(5));
    EXPECT_EQ(age.at(Clock::now() + seconds(5)), milliseconds(250));
}
} // namespace
