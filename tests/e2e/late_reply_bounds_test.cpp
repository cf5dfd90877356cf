// SPDX-License-Identifier: MIT
// Replies k times the reply timeout late, through jetter-host, against jetter-sim: over TCP to a
// peer that drops a closed connection's replies, over TCP to one that forwards them into the
// next connection (a serial-to-Ethernet converter) with the line's baud rate given, and over a
// pseudo-terminal with the line's timing. Every register holds a value of its own, so a reply
// taken for another request's shows: no value may be shown good that is not the tag's own.
// Where the peer's delay lies within reach of the grown reply timeout, values come good again.
// (bench/late_replies runs the whole table.)

#include <gtest/gtest.h>

#include <cmath>

#include "case_names.h"
#include "late_reply_peer.h"

namespace {
struct BoundCase {
    const char *name;
    LatePeer peer;
    double k; // the peer's delay in reply timeouts; kRandomDelay: 0 to 5 at random
    const char *framing;
    bool readable; // within reach of the grown timeout: some values come good
};

// clang-format off
const BoundCase kBoundCases[] = {
    // The reply dies with its connection: never wrong, never in time either.
    {"TcpDroppingTwoAndAHalf",     LatePeer::TcpDropping,   2.5,          "delimited",       false},
    {"TcpDroppingAtRandom",        LatePeer::TcpDropping,   kRandomDelay, "length-prefixed", true},
    // The late reply comes in the next connection: dropped in the quiet window, it grows the
    // timeout until the replies come in time.
    {"TcpForwardingTwoAndAHalf",   LatePeer::TcpForwarding, 2.5,          "length-prefixed", true},
    {"TcpForwardingAtRandom",      LatePeer::TcpForwarding, kRandomDelay, "delimited",       true},
    {"PtyOneAndAHalf",             LatePeer::Pty,           1.5,          "length-prefixed", true},
    {"PtyAtRandom",                LatePeer::Pty,           kRandomDelay, "delimited",       true},
};
// clang-format on

class LateReplyBounds : public ::testing::TestWithParam<BoundCase> {};

TEST_P(LateReplyBounds, NoValueShownGoodIsAnotherRequests)
{
    const BoundCase &c = GetParam();
    LatePeerRun run(c.peer, c.k, c.framing);
    std::vector<std::string> arguments = {"--framing",   c.framing, "--timeout", "50",
                                          "--exchanges", "40",      "--json"};
    const std::vector<std::string> link = run.hostLink();
    arguments.insert(arguments.end(), link.begin(), link.end());
    const std::vector<std::string> tags = run.tagOptions();
    arguments.insert(arguments.end(), tags.begin(), tags.end());
    const HostResult result = runHost(arguments, std::chrono::seconds(60));
    ASSERT_TRUE(result.exitStatus == 0 || result.exitStatus == 1) << result.err;

    const LateCounts counts = run.countCycles(result);
    EXPECT_EQ(counts.wrong, 0) << counts.text() << "\n" << result.out;
    if (c.readable) {
        EXPECT_GT(counts.good, 0) << counts.text();
    }
    EXPECT_GT(counts.good + counts.uncertain + counts.notGood, 0) << result.out;
}

INSTANTIATE_TEST_SUITE_P(Peers, LateReplyBounds, ::testing::ValuesIn(kBoundCases), CaseName());
} // namespace
