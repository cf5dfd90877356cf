// jetter-host's timing: the reply timeout and the gap it chooses for each link, and the ones
// given in fractions of a millisecond; the trace's first note names them.

#include <QFile>

#include <gtest/gtest.h>

#include "case_names.h"
#include "host_program.h"

namespace {
// The run's note of its timing, from the trace file.
std::string timingNote(const std::vector<std::string> &arguments)
{
    const TemporaryFile trace("");
    std::vector<std::string> run = arguments;
    run.insert(run.end(), {"--once", "--trace-file", trace.path()});
    const HostResult result = runHost(run);
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    QFile file(QString::fromStdString(trace.path()));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::string text = file.readAll().toStdString();
    const std::size_t start = text.find("note   reply timeout");
    return start == std::string::npos ? text : text.substr(start, text.find('\n', start) - start);
}

struct TimeoutCase {
    const char *name;
    const char *framing;
    std::vector<std::string> arguments; // the link, when not the built-in controller
    const char *timing;                 // the note's words after "reply timeout "
};

// A serial line's timeout covers the longest request and reply on the wire plus 100 ms, when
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
} // namespace
