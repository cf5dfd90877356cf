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

// Garbage gives itself away by its length; a corrupted reply does not.
TEST(FaultInjection, GarbageHasAnotherLength)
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

namespace {
struct CorruptCase {
    const char *name;
    bool lengthPrefixed;
    Bytes write; // sets the registers read
    Bytes read;
    std::size_t firstValue, width, stride, elements; // where the reply's values lie
};

// clang-format off
const CorruptCase kCorruptCases[] = {
    {"DelimitedBit", false, bytesOf("DA 4C 01 2C 53 DB"), bytesOf("DA 4B 01 2C 52 DB"), 2, 1, 1, 1},
    {"DelimitedShortWord", false, bytesOf("DA 52 00 00 C8 00 12 34 3A DB"),
     bytesOf("DA 51 00 00 C8 F3 DB"), 2, 3, 3, 1},
    {"DelimitedLongWord", false, bytesOf("DA 7F 01 00 00 00 00 07 0A 12 34 56 78 61 DB"),
     bytesOf("DA 7E 01 00 00 00 00 07 60 DB"), 3, 4, 4, 1},
    {"LengthPrefixedWords", true, lengthPrefixedFrame(1, 6, 10, 0, "01 00 00 00 02 00 00 00 03 00 00 00"),
     lengthPrefixedFrame(1, 6, 10, 3), 1, 4, 4, 3},
    {"LengthPrefixedShortWords", true, lengthPrefixedFrame(1, 4, 10, 0, "FF FF FF FF 05 00 00 00"),
     lengthPrefixedFrame(1, 4, 10, 2), 1, 3, 4, 2},
    {"LengthPrefixedBits", true, lengthPrefixedFrame(1, 1, 20, 0, "01 00 01"),
     lengthPrefixedFrame(1, 1, 20, 3), 1, 1, 2, 3},
};
// clang-format on

class CorruptReplies : public ::testing::TestWithParam<CorruptCase> {};
} // namespace

// Each corrupted read reply has the length and every byte of the reply as built (checksum
// included) but the value bytes of one element, whose value changes (a bit flips); the
// write's acknowledgement is left alone.
TEST_P(CorruptReplies, KeepTheLengthAndChangeOneValue)
{
    const CorruptCase &c = GetParam();
    SimOptions options = c.lengthPrefixed ? lengthPrefixedOptions() : SimOptions();
    SimController clean{options};
    options.faults.corruptPercent = 100;
    SimController controller{options};
    ASSERT_EQ(repliesTo(controller, c.write), repliesTo(clean, c.write));
    const std::vector<std::string> cleanReply = repliesTo(clean, c.read);
    ASSERT_EQ(cleanReply.size(), 1u);
    const Bytes built = bytesOf(cleanReply.front());
    std::set<std::size_t> elementsHit;
    for (int i = 0; i < 60; ++i) {
        const std::vector<std::string> replies = repliesTo(controller, c.read);
        ASSERT_EQ(replies.size(), 1u);
        const Bytes reply = bytesOf(replies.front());
        ASSERT_EQ(reply.size(), built.size()) << replies.front();
        std::set<std::size_t> changed;
        for (std::size_t at = 0; at < reply.size(); ++at)
            if (reply[at] != built[at])
                changed.insert(at);
        ASSERT_FALSE(changed.empty()) << "the value must change";
        const std::size_t element = (*changed.begin() - c.firstValue) / c.stride;
        const std::size_t from = c.firstValue + element * c.stride;
        EXPECT_LT(*changed.rbegin(), from + c.width) << replies.front() << " for " << cleanReply.front();
        if (c.width == 1) {
            EXPECT_EQ(reply[from] ^ built[from], 1) << "a bit flips, no other bit";
        }
        elementsHit.insert(element);
    }
    EXPECT_EQ(elementsHit.size(), c.elements) << "every element is met";
    EXPECT_EQ(controller.counters().corrupted, 60u);
    EXPECT_EQ(controller.counters().replies, 1u) << "the write's acknowledgement as built";
}

std::string corruptCaseName(const ::testing::TestParamInfo<CorruptCase> &param)
{
    return param.param.name;
}

INSTANTIATE_TEST_SUITE_P(BothVariants, CorruptReplies, ::testing::ValuesIn(kCorruptCases),
                         corruptCaseName);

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

// The jitter adds a random 0 to jitterMs to each delay, both ends included in the long run.
TEST(FaultInjection, JitterSpreadsTheDelaysOverItsRange)
{
    SimFaults faults;
    faults.delayMs = 100;
    faults.jitterMs = 4;
    SimController controller{withFaults(faults)};
    const Bytes request = bytesOf(kRead);
    std::set<int> delays;
    for (int i = 0; i < kRequests; ++i) {
        for (const SimReply &reply : controller.receive(request.data(), request.size()))
            delays.insert(reply.delayMs);
    }
    EXPECT_EQ(delays, (std::set<int>{100, 101, 102, 103, 104}));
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
