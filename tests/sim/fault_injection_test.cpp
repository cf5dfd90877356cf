// SPDX-License-Identifier: MIT
// Every fault option injects what it says, with a fixed seed the same way every time, and at
// 0 percent nothing at all.

#include <set>

#include <gtest/gtest.h>

#include "tests/sim/sim_wire.h"

namespace {
const char *const kRead = "DA 4B 01 2C 52 DB";
const char *const kReadReply = "DA 4B 00 DB";
constexpr int kRequests = 400;

SimOptions withFaults(const SimFaults &faults)
{
    SimOptions options;
    options.faults = faults;
    return options;
}

// What became of each of kRequests reads: its reply's bytes as hex, or "dropped".
std::vector<std::string> outcomes(SimController &controller)
{
    std::vector<std::string> seen;
    const Bytes request = bytesOf(kRead);
    for (int i = 0; i < kRequests; ++i) {
        const auto replies = controller.receive(request.data(), request.size());
        seen.push_back(replies.empty() ? "dropped" : hexOf(replies.front().bytes));
    }
    return seen;
}

std::vector<std::string> outcomes(const SimFaults &faults)
{
    SimController controller{withFaults(faults)};
    return outcomes(controller);
}
} // namespace

TEST(FaultInjection, DropWithholdsTheReplyButAppliesTheWrite)
{
    SimFaults faults;
    faults.dropPercent = 100;
    SimController controller{withFaults(faults)};
    EXPECT_TRUE(repliesTo(controller, "DA 4C 01 2C 53 DB").empty());
    EXPECT_TRUE(repliesTo(controller, kRead).empty());
    EXPECT_EQ(controller.counters().dropped, 2u);
    EXPECT_EQ(controller.counters().writes, 1u);
    EXPECT_EQ(controller.counters().replies, 0u);
}

TEST(FaultInjection, ShortSendsAStrictPrefixOfAtLeastOneByte)
{
    SimFaults faults;
    faults.shortPercent = 100;
    SimController controller{withFaults(faults)};
    std::set<std::size_t> lengths;
    for (const std::string &reply : outcomes(controller)) {
        const Bytes bytes = bytesOf(reply);
        ASSERT_GE(bytes.size(), 1u) << reply;
        ASSERT_LT(bytes.size(), 4u) << reply;
        EXPECT_EQ(hexOf(bytesOf(kReadReply)).substr(0, reply.size()), reply);
        lengths.insert(bytes.size());
    }
    EXPECT_EQ(lengths.size(), 3u) << "every cut length 1 to 3 occurs";
    EXPECT_EQ(controller.counters().shortened, static_cast<std::uint64_t>(kRequests));
    EXPECT_EQ(controller.counters().replies, 0u);

    // A length-prefixed write is acknowledged by one byte: cut short, nothing is left.
    SimOptions options = lengthPrefixedOptions();
    options.faults = faults;
    SimController lengthPrefixed{options};
    EXPECT_EQ(repliesTo(lengthPrefixed, lengthPrefixedFrame(1, 6, 0, 2, "01 00 00 00")),
              std::vector<std::string>{""});
}

TEST(FaultInjection, GarbageNeverHasTheReplysLength)
{
    SimFaults faults;
    faults.garbagePercent = 100;
    SimController controller{withFaults(faults)};
    std::set<std::string> distinct;
    for (const std::string &reply : outcomes(controller)) {
        const std::size_t length = bytesOf(reply).size();
        EXPECT_GE(length, 1u);
        EXPECT_LE(length, 12u);
        EXPECT_NE(length, 4u) << reply;
        distinct.insert(reply);
    }
    EXPECT_GT(distinct.size(), 100u) << "the bytes are random, not a fixed pattern";
    EXPECT_EQ(controller.counters().garbled, static_cast<std::uint64_t>(kRequests));
}

TEST(FaultInjection, DelayIsCarriedByEveryIntactReply)
{
    SimFaults faults;
    faults.delayMs = 250;
    SimController controller{withFaults(faults)};
    const Bytes request = bytesOf(kRead + std::string(" ") + kRead);
    const auto replies = controller.receive(request.data(), request.size());
    ASSERT_EQ(replies.size(), 2u);
    for (const SimReply &reply : replies) {
        EXPECT_EQ(reply.delayMs, 250);
        EXPECT_EQ(hexOf(reply.bytes), kReadReply);
    }
}

TEST(FaultInjection, ZeroPercentInjectsNothing)
{
    SimFaults faults;
    faults.seed = 12345;
    SimController controller{withFaults(faults)};
    for (const std::string &reply : outcomes(controller))
        ASSERT_EQ(reply, kReadReply);
    const SimCounters &c = controller.counters();
    EXPECT_EQ(c.replies, static_cast<std::uint64_t>(kRequests));
    EXPECT_EQ(c.dropped + c.shortened + c.garbled + c.deadStation, 0u);
}

TEST(FaultInjection, TheSeedDecidesTheOutcome)
{
    SimFaults faults;
    faults.dropPercent = 20;
    faults.shortPercent = 20;
    faults.garbagePercent = 20;
    faults.seed = 7;
    const auto first = outcomes(faults);
    EXPECT_EQ(outcomes(faults), first);
    faults.seed = 8;
    EXPECT_NE(outcomes(faults), first);
}

TEST(FaultInjection, PercentagesAreOfAllReplies)
{
    SimFaults faults;
    faults.dropPercent = 25;
    faults.shortPercent = 50; // of the 75 % not dropped: about 37.5 % in all
    SimController controller{withFaults(faults)};
    outcomes(controller);
    const SimCounters &c = controller.counters();
    EXPECT_NEAR(static_cast<double>(c.dropped), 0.25 * kRequests, 0.07 * kRequests);
    EXPECT_NEAR(static_cast<double>(c.shortened), 0.375 * kRequests, 0.07 * kRequests);
    EXPECT_EQ(c.dropped + c.shortened + c.replies, static_cast<std::uint64_t>(kRequests));
}

TEST(FaultInjection, ADeadStationIsNeitherAnsweredNorWritten)
{
    SimOptions options = lengthPrefixedOptions();
    options.faults.deadStation = 3;
    SimController controller{options};
    EXPECT_TRUE(repliesTo(controller, lengthPrefixedFrame(3, 6, 0, 2, "01 00 00 00")).empty());
    EXPECT_TRUE(repliesTo(controller, lengthPrefixedFrame(3, 6, 0, 1)).empty());
    EXPECT_EQ(repliesTo(controller, lengthPrefixedFrame(4, 6, 0, 1)),
              std::vector<std::string>{"08 00 00 00 00 04 06 12"});
    const SimCounters &c = controller.counters();
    EXPECT_EQ(c.requests, 3u);
    EXPECT_EQ(c.deadStation, 2u);
    EXPECT_EQ(c.writes, 0u);
    EXPECT_EQ(c.replies, 1u);
}
