// SPDX-License-Identifier: MIT
// jetter-host's timing: the reply timeout and the gap it chooses for each link, and the ones
// given in fractions of a millisecond (the trace's first note names them); the period of the
// cycles.

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "case_names.h"
#include "host_program.h"

namespace {
// The trace of a run that is to end well.
std::string traceOf(const std::vector<std::string> &arguments)
{
    const TemporaryFile trace("");
    std::vector<std::string> run = arguments;
    run.insert(run.end(), {"--trace-file", trace.path()});
    const HostResult result = runHost(run);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    QFile file(QString::fromStdString(trace.path()));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// The run's note of its timing.
std::string timingNote(std::vector<std::string> arguments)
{
    arguments.push_back("--once");
    const std::string text = traceOf(arguments);
    const std::size_t start = text.find("note   reply timeout");
    return start == std::string::npos ? text : text.substr(start, text.find('\n', start) - start);
}

struct TimeoutCase {
    const char *name;
    const char *framing;
    std::vector<std::string> arguments; // the link, when not the built-in controller
    const char *timing;                 // the note's words after "reply timeout "
};

// A serial line's timeout (--serial, or --baud with --tcp or the built-in controller) covers the longest request and reply on the wire plus 100 ms, when
// that is longer than 250 ms. At 9600 baud with even parity (8E1, 11 bits a character) a
// length-prefixed read of 100 words, a 22-byte request and a 404-byte reply, takes 488.125
// ms; at 1200 baud 8N2 (11 bits) the delimited type 6 write (15 bytes) and read reply (9
// bytes) take 220 ms. At 9600 8N1 a delimited read, 19 bytes, takes 20 ms: 250 ms it is.
// clang-format off
const TimeoutCase kTimeoutCases[] = {
    {"BuiltIn",              "delimited",       {"--tag", "a:6:1"},                    "250 ms, gap 0 ms"},
    {"Tcp",                  "delimited",       {"--tag", "a:6:1", "TCP"},             "250 ms, gap 0 ms"},
    {"SerialShortFrames",    "delimited",       {"--tag", "a:6:1", "PTY"},             "250 ms, gap 0 ms"},
    {"SerialLongRead",       "length-prefixed", {"--tag", "a:6:0:100", "PTY", "--parity", "even"},
                                                                                       "588.125 ms"},
    {"SerialSlowLine",       "delimited",       {"--tag", "a:6:1", "-w", "a=5", "PTY", "--baud", "1200",
                                                 "--stop-bits", "2"},                  "320 ms"},
    {"TcpToALine",           "delimited",       {"--tag", "a:6:1", "-w", "a=5", "TCP", "--baud", "1200",
                                                 "--stop-bits", "2"},                  "320 ms"},
    {"BuiltInOnALine",       "delimited",       {"--tag", "a:6:1", "-w", "a=5", "--baud", "1200",
                                                 "--stop-bits", "2"},                  "320 ms"},
    {"GivenInFractions",     "delimited",       {"--tag", "a:6:1", "--timeout", "12.5", "--gap", "0.5"},
                                                                                       "12.5 ms, gap 0.5 ms"},
};
// clang-format on

class ReplyTimeout : public ::testing::TestWithParam<TimeoutCase> {};

TEST_P(ReplyTimeout, FollowsTheLinkAndTheLongestFrames)
{
    const TimeoutCase &c = GetParam();
    // "TCP" and "PTY" stand for the link to a jetter-sim started here.
    SimProgram sim;
    std::vector<std::string> arguments = {"--framing", c.framing};
    for (const std::string &argument : c.arguments) {
        if (argument == "TCP" || argument == "PTY") {
            const bool pty = argument == "PTY";
            sim = pty ? startSimOnPty({"--framing", c.framing})
                      : startSimOnTcp({"--framing", c.framing}, "127.0.0.1:0");
            arguments.insert(arguments.end(), {pty ? "--serial" : "--tcp", sim.address});
        } else {
            arguments.push_back(argument);
        }
    }
    const std::string note = timingNote(arguments);
    EXPECT_EQ(note.find(std::string("note   reply timeout ") + c.timing), 0u) << note;
}

INSTANTIATE_TEST_SUITE_P(Links, ReplyTimeout, ::testing::ValuesIn(kTimeoutCases), CaseName());
// The clock times, in milliseconds of the day, of the frames sent in a trace.
std::vector<int> sendTimes(const std::string &trace)
{
    std::vector<int> times;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        int hours = 0, minutes = 0, secs = 0, ms = 0;
        char word[8] = {};
        if (std::sscanf(line.c_str(), "%d:%d:%d.%d %7s", &hours, &minutes, &secs, &ms, word) ==
                5 &&
            std::string(word) == "send")
            times.push_back(((hours * 60 + minutes) * 60 + secs) * 1000 + ms);
    }
    return times;
}

// One tag, its reply 300 ms late, so a cycle takes 300 ms: with a period of 600 ms the cycles
// start 600 ms apart, not back to back (300) or with a pause of 600 after each (900). The
// bounds leave room for a busy machine on both sides: a send that leaves late makes the gap
// before it longer and the one after it shorter. A cycle's start is the send after the
// pause, whatever the number of frames in a cycle.
TEST(Interval, RunsFromTheStartOfOneCycleToTheStartOfTheNext)
{
    const std::vector<int> sends =
        sendTimes(traceOf({"--tag", "a:6:1", "--delay", "300", "--timeout", "1000", "--interval",
                           "600", "--cycles", "4"}));
    ASSERT_FALSE(sends.empty());
    constexpr int kDay = 24 * 60 * 60 * 1000;
    std::vector<int> starts = {sends.front()};
    for (std::size_t i = 1; i < sends.size(); ++i) {
        if ((sends[i] - sends[i - 1] + kDay) % kDay >= 250)
            starts.push_back(sends[i]);
    }
    ASSERT_EQ(starts.size(), 4u) << sends.size() << " frames";
    for (std::size_t i = 1; i < starts.size(); ++i) {
        const int apart = (starts[i] - starts[i - 1] + kDay) % kDay;
        EXPECT_GT(apart, 450) << "cycle " << i + 1;
        EXPECT_LT(apart, 750) << "cycle " << i + 1;
    }
}
} // namespace
