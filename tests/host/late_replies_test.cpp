// SPDX-License-Identifier: MIT
// The rules that keep late replies from being taken for other requests', link by link: what a
// send waits for after a timeout, how long the line is in doubt, how the reply timeout grows
// and shrinks, and which replies come sooner than the line lets them.

#include <gtest/gtest.h>

#include "hostcore/exchange/late_replies.h"

namespace {
using std::chrono::milliseconds;

constexpr milliseconds kTimeout(50);
constexpr int kStation = 1;
const LineTiming kUntimed;
const LineTiming k9600{9600, 10};

struct AfterTimeout {
    const char *link;
    bool reopens;
    LineTiming timing;
    bool reopenFirst;
    milliseconds listenFirst;
    bool quietFirst; // the first late window, before the send
    bool doubt;      // values read after it are uncertain until a second window has passed
};

// clang-format off
const AfterTimeout kAfterTimeout[] = {
    {"TCP",                 true,  kUntimed, true,  kTimeout,        false, false},
    {"TCP to a timed line", true,  k9600,    true,  milliseconds(0), true,  true},
    {"serial",              false, k9600,    false, milliseconds(0), true,  true},
    {"serial, rate unknown",false, kUntimed, false, milliseconds(0), true,  true},
};
// clang-format on

TEST(LateReplyGuard, AfterATimeoutEachLinkWaitsForWhatItNeeds)
{
    for (const AfterTimeout &c : kAfterTimeout) {
        SCOPED_TRACE(c.link);
        LateReplyGuard guard(kTimeout, c.reopens, c.timing);
        EXPECT_FALSE(guard.reopenFirst() || guard.quietFirst() || guard.inDoubt());
        guard.timedOut(kStation);
        EXPECT_EQ(guard.reopenFirst(), c.reopenFirst);
        EXPECT_EQ(guard.listenBeforeReopen(), c.listenFirst);
        EXPECT_EQ(guard.quietFirst(), c.quietFirst);
        EXPECT_EQ(guard.lateWindow(), 3 * kTimeout);
        // The first window ends no doubt: no exchange came after the timeout yet.
        guard.quietWindowPassed();
        EXPECT_EQ(guard.inDoubt(), c.doubt);
        guard.sending();
        EXPECT_FALSE(guard.reopenFirst());
        EXPECT_EQ(guard.inDoubt(), c.doubt);
        EXPECT_EQ(guard.quietFirst(), c.doubt) << "the second window, before the next send";
        guard.quietWindowPassed();
        EXPECT_FALSE(guard.inDoubt());
        EXPECT_FALSE(guard.quietFirst());
    }
}

// Stray bytes double the reply timeout of the station whose reply timed out last, up to ten
// times; a hundred good replies in time in a row bring it back.
TEST(LateReplyGuard, StrayBytesGrowTheTimeoutAndGoodRepliesShrinkIt)
{
    LateReplyGuard guard(kTimeout, false, kUntimed);
    guard.timedOut(kStation);
    for (const int factor : {2, 4, 8, 10, 10}) {
        guard.strayBytes(kStation + 1); // the late bytes are the timed-out station's
        EXPECT_EQ(guard.timeoutFor(kStation), factor * kTimeout);
        EXPECT_EQ(guard.lateWindow(), 3 * factor * kTimeout);
    }
    EXPECT_EQ(guard.timeoutFor(kStation + 1), kTimeout);
    for (int good = 1; good < 100; ++good)
        guard.answeredInTime(kStation);
    EXPECT_EQ(guard.timeoutFor(kStation), 10 * kTimeout);
    guard.timedOut(kStation); // a timeout starts the count again
    for (int good = 1; good <= 100; ++good) {
        EXPECT_EQ(guard.timeoutFor(kStation), 10 * kTimeout) << good;
        guard.answeredInTime(kStation);
    }
    EXPECT_EQ(guard.timeoutFor(kStation), kTimeout);
}

// At 9600 baud, 10 bits a character, a 10-byte request and its 9-byte reply take 19.79 ms on
// the line: a reply complete sooner answers an earlier request, while the line is in doubt.
TEST(LateReplyGuard, AReplySoonerThanTheLineLetsItIsStrayInDoubt)
{
    LateReplyGuard timed(kTimeout, false, k9600);
    EXPECT_FALSE(timed.tooSoon(milliseconds(1), 10, 9)) << "not in doubt";
    timed.timedOut(kStation);
    EXPECT_TRUE(timed.tooSoon(milliseconds(19), 10, 9));
    EXPECT_FALSE(timed.tooSoon(milliseconds(20), 10, 9));
    EXPECT_TRUE(timed.tooSoon(milliseconds(20), 10, 10));

    LateReplyGuard untimed(kTimeout, false, kUntimed);
    untimed.timedOut(kStation);
    EXPECT_FALSE(untimed.tooSoon(milliseconds(0), 10, 9)) << "the line's rate is not known";
}

// In RS-485 mode every exchange also spends the delays before and after its request: with 2 ms
// and 3 ms the same exchange takes 24.79 ms, and a quiet late window lasts that much longer.
TEST(LateReplyGuard, Rs485DelaysLengthenTheLineTimeAndTheLateWindow)
{
    const LineTiming delayed{9600, 10, milliseconds(5)};
    LateReplyGuard guard(kTimeout, false, delayed);
    guard.timedOut(kStation);
    EXPECT_EQ(guard.lateWindow(), 3 * kTimeout + milliseconds(5));
    EXPECT_TRUE(guard.tooSoon(milliseconds(24), 10, 9));
    EXPECT_FALSE(guard.tooSoon(milliseconds(25), 10, 9));
    guard.strayBytes(kStation);
    EXPECT_EQ(guard.lateWindow(), 3 * 2 * kTimeout + milliseconds(5)) << "grown once";

    // The rate unknown, the delays still lengthen the window.
    LateReplyGuard untimed(kTimeout, false, LineTiming{0, 10, milliseconds(5)});
    untimed.timedOut(kStation);
    EXPECT_EQ(untimed.lateWindow(), 3 * kTimeout + milliseconds(5));
    EXPECT_FALSE(untimed.tooSoon(milliseconds(0), 10, 9));
}
} // namespace
