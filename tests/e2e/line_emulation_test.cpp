// SPDX-License-Identifier: MIT
// A controller that keeps a serial line's timing: jetter-sim --baud on a pseudo-terminal and on
// TCP, and the built-in controller with --baud. The values go through unchanged, and no run is
// faster than its frames' bits at the baud rate plus a turnaround for each: a lower bound only,
// which a busy machine cannot break.

#include <gtest/gtest.h>

#include "case_names.h"
#include "host_program.h"

namespace {
struct LineCase {
    const char *name;
    const char *framing;
    const char *link;         // "builtin", "pty" or "tcp"
    int requestAndReplyBytes; // of a read of one long word
};

// A delimited long-word read is 10 bytes and its reply 9; a length-prefixed one 22 and 8.
const LineCase kLineCases[] = {
    {"BuiltInDelimited", "delimited", "builtin", 19},
    {"BuiltInLengthPrefixed", "length-prefixed", "builtin", 30},
    {"PtyDelimited", "delimited", "pty", 19},
    {"TcpLengthPrefixed", "length-prefixed", "tcp", 30},
};

class LineEmulation : public ::testing::TestWithParam<LineCase> {};

// 4800 baud 8N1 with a turnaround of 2 ms: 19 bytes take 39.58 ms, a read at least 41.58.
TEST_P(LineEmulation, AnswersNoFasterThanTheLine)
{
    const LineCase &c = GetParam();
    const std::vector<std::string> line = {"--baud", "4800", "--turnaround", "2"};
    std::vector<std::string> arguments = {"--framing",   c.framing, "--tag",
                                          "sp:6:500",    "--write", "sp=-5",
                                          "--exchanges", "5",       "--json"};
    SimProgram sim;
    if (std::string(c.link) == "builtin") {
        arguments.insert(arguments.end(), line.begin(), line.end());
    } else {
        std::vector<std::string> options = {"--framing", c.framing};
        options.insert(options.end(), line.begin(), line.end());
        const bool pty = std::string(c.link) == "pty";
        sim = pty ? startSimOnPty(options) : startSimOnTcp(options, "127.0.0.1:0");
        ASSERT_FALSE(sim.address.empty());
        arguments.insert(arguments.end(),
                         {pty ? "--serial" : "--tcp", sim.address, "--baud", "4800"});
    }
    const HostResult result = runHost(arguments);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.lastCycleValues().value(QLatin1String("sp")).toInt(), -5);
    const QJsonObject summary = result.summary();
    EXPECT_EQ(number(summary, "goodReplies"), 5);
    // The bound counts the four reads' bytes, and a turnaround for the write as well.
    const double least = 4 * c.requestAndReplyBytes * 10.0 / 4800 + 5 * 0.002;
    EXPECT_GE(summary.value(QLatin1String("seconds")).toDouble(), least);
}

INSTANTIATE_TEST_SUITE_P(Links, LineEmulation, ::testing::ValuesIn(kLineCases), CaseName());
} // namespace
