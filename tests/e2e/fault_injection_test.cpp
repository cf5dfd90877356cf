// SPDX-License-Identifier: MIT
// Faults injected into the built-in simulated controller, through jetter-host and the loaded
// driver: the retries, give-ups and result codes the driver promises, counted in the summary.

#include <QJsonArray>

#include <gtest/gtest.h>

#include "case_names.h"
#include "host_program.h"

namespace {
struct FaultCase {
    const char *name;
    const char *framing;
    const char *fault; // the injecting option, at 100 percent
    int retryLimit;
    const char *givenUpCode;
};

// clang-format off
const FaultCase kEveryReplyFails[] = {
    {"DelimitedDropped",        "delimited",       "--drop",    2, "41"},
    {"DelimitedShort",          "delimited",       "--short",   1, "71"},
    {"DelimitedGarbage",        "delimited",       "--garbage", 0, "71"},
    {"LengthPrefixedDropped",   "length-prefixed", "--drop",    1, "41"},
    {"LengthPrefixedShort",     "length-prefixed", "--short",   2, "71"},
    {"LengthPrefixedGarbage",   "length-prefixed", "--garbage", 3, "71"},
};
// clang-format on

class EveryReplyFails : public ::testing::TestWithParam<FaultCase> {};

// The request goes out retryLimit + 1 times, then the variable is given up with its code.
TEST_P(EveryReplyFails, RetriesThenGivesUpWithTheCode)
{
    const FaultCase &c = GetParam();
    const HostResult result =
        runHost({"--framing", c.framing, c.fault, "100", "--retries", std::to_string(c.retryLimit),
                 "--tag", "a:6:1", "--once", "--timeout", "50", "--gap", "0", "--json"});
    EXPECT_EQ(result.exitStatus, 1) << result.err;

    const QJsonObject summary = result.summary();
    EXPECT_EQ(number(summary, "framesSent"), c.retryLimit + 1);
    EXPECT_EQ(number(summary, "retries"), c.retryLimit);
    EXPECT_EQ(number(summary, "goodReplies"), 0);
    EXPECT_EQ(summary.value(QLatin1String("givenUp")).toObject(),
              QJsonObject({{QLatin1String(c.givenUpCode), 1}}));

    const std::vector<QJsonObject> givenUp = result.eventsOf("given-up");
    ASSERT_EQ(givenUp.size(), 1u);
    EXPECT_EQ(givenUp[0].value(QLatin1String("name")).toString(), QLatin1String("a"));
    EXPECT_EQ(givenUp[0].value(QLatin1String("meaning")).toString(),
              std::string(c.givenUpCode) == "41" ? QLatin1String("no reply")
                                                 : QLatin1String("wrong length"));
}

INSTANTIATE_TEST_SUITE_P(BothVariants, EveryReplyFails, ::testing::ValuesIn(kEveryReplyFails),
                         CaseName());

class MixedFaults : public ::testing::TestWithParam<const char *> {};

// Each injected fault costs exactly one failed exchange, and every exchange is counted once.
TEST_P(MixedFaults, SummaryAccountsForEveryFault)
{
    const HostResult result =
        runHost({"--framing", GetParam(), "--drop", "15",        "--short",  "15",    "--garbage",
                 "15",        "--seed",   "11",     "--retries", "3",        "--tag", "a:6:1",
                 "--tag",     "b:3:2:2",  "--tag",  "c:1:101",   "--cycles", "4",     "--timeout",
                 "30",        "--gap",    "0",      "--json"});
    ASSERT_TRUE(result.exitStatus == 0 || result.exitStatus == 1) << result.err;

    const QJsonObject summary = result.summary();
    const QJsonObject controller = summary.value(QLatin1String("controller")).toObject();
    const int failed = number(summary, "retries") + number(summary, "givenUpTotal");
    EXPECT_GT(failed, 0);
    EXPECT_EQ(failed, number(controller, "dropped") + number(controller, "shortened") +
                          number(controller, "garbled"));
    EXPECT_EQ(number(summary, "exchanges"), number(summary, "goodReplies") + failed);
    EXPECT_EQ(number(summary, "framesSent"), number(controller, "requests"));
    EXPECT_EQ(number(controller, "malformed"), 0);
    EXPECT_EQ(number(summary, "cycles"), 4);
    EXPECT_EQ(result.exitStatus, number(summary, "givenUpTotal") > 0 ? 1 : 0);
    for (const QString &code : summary.value(QLatin1String("givenUp")).toObject().keys())
        EXPECT_TRUE(code == QLatin1String("41") || code == QLatin1String("71"))
            << code.toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothVariants, MixedFaults,
                         ::testing::Values("delimited", "length-prefixed"), FramingName());

// A changed value in a reply of the right length is the limit of a check of lengths: every
// reply is taken as good and the host shows the changed value. The registers are 0; each
// corrupted read turns the bit to 1 and the word to something else. From the built-in
// controller and from jetter-sim over TCP.
class CorruptedValues : public ::testing::TestWithParam<const char *> {};

TEST_P(CorruptedValues, AreTakenAsGoodWithTheChangedValue)
{
    const std::vector<std::string> run = {"--framing", GetParam(), "--tag", "bit:1:101", "--tag",
                                          "word:6:1", "--cycles", "3", "--gap", "0", "--json"};
    std::vector<std::string> inProcess = {"--corrupt", "100"};
    inProcess.insert(inProcess.end(), run.begin(), run.end());
    SimProgram sim = startSimOnTcp({"--framing", GetParam(), "--corrupt", "100"}, "127.0.0.1:0");
    std::vector<std::string> overTcp = {"--tcp", sim.address};
    overTcp.insert(overTcp.end(), run.begin(), run.end());

    for (const std::vector<std::string> &arguments : {inProcess, overTcp}) {
        const HostResult result = runHost(arguments);
        ASSERT_EQ(result.exitStatus, 0) << result.err;
        const QJsonObject summary = result.summary();
        EXPECT_EQ(number(summary, "framesSent"), 6);
        EXPECT_EQ(number(summary, "goodReplies"), 6);
        EXPECT_EQ(number(summary, "retries"), 0);
        EXPECT_EQ(number(summary, "givenUpTotal"), 0);
        if (arguments == inProcess) {
            EXPECT_EQ(number(summary.value(QLatin1String("controller")).toObject(), "corrupted"),
                      6);
        }
        const std::vector<QJsonObject> cycles = result.eventsOf("cycle");
        ASSERT_EQ(cycles.size(), 3u);
        for (const QJsonObject &cycle : cycles) {
            const QJsonObject values = cycle.value(QLatin1String("values")).toObject();
            EXPECT_EQ(values.value(QLatin1String("bit")).toVariant().toInt(), 1);
            EXPECT_NE(values.value(QLatin1String("word")).toVariant().toLongLong(), 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothVariants, CorruptedValues,
                         ::testing::Values("delimited", "length-prefixed"), FramingName());

// Every reply 60 ms late for a 40 ms timeout, one retry and no gap: the first reply comes
// while the host listens before its retry and is dropped, not taken for the retry's reply;
// both frames fail.
// The late reply is dropped; it doubles the reply timeout, so the retry's reply, as late, comes
// in time. Read right after a timeout on a line, its value is uncertain; over TCP, on a new
// connection, good.
void expectLateRepliesDropped(const HostResult &late, const char *quality)
{
    EXPECT_EQ(late.exitStatus, 0) << late.err;
    const QJsonObject summary = late.summary();
    EXPECT_EQ(number(summary, "goodReplies"), 1);
    EXPECT_EQ(number(summary, "framesSent"), 2);
    EXPECT_GE(number(summary, "lateBytesDropped"), 9); // the first 9-byte reply at least
    EXPECT_EQ(summary.value(QLatin1String("givenUp")).toObject(), QJsonObject());
    const std::vector<QJsonObject> cycles = late.eventsOf("cycle");
    ASSERT_EQ(cycles.size(), 1u) << late.out;
    EXPECT_EQ(cycles[0].value(QLatin1String("quality")).toObject().value(QLatin1String("a")),
              QLatin1String(quality))
        << late.out;
}

// A reply that comes after the timeout is dropped before the next frame, never taken for
// the reply to it: from the built-in controller, and over TCP.
TEST(LateReplies, AreDroppedNotTakenForTheNextReply)
{
    const std::vector<std::string> run = {"--timeout", "40",    "--gap", "0",      "--retries",
                                          "1",         "--tag", "a:6:1", "--once", "--json"};
    std::vector<std::string> inProcess = {"--delay", "60"};
    inProcess.insert(inProcess.end(), run.begin(), run.end());
    expectLateRepliesDropped(runHost(inProcess), "uncertain");

    SimProgram slow = startSimOnTcp({"--delay", "60"}, "127.0.0.1:0");
    std::vector<std::string> overTcp = {"--tcp", slow.address};
    overTcp.insert(overTcp.end(), run.begin(), run.end());
    expectLateRepliesDropped(runHost(overTcp), "good");

    const HostResult inTime =
        runHost({"--delay", "20", "--timeout", "300", "--tag", "a:6:1", "--cycles", "2", "--json"});
    EXPECT_EQ(inTime.exitStatus, 0) << inTime.err;
    EXPECT_EQ(number(inTime.summary(), "givenUpTotal"), 0);
    EXPECT_EQ(number(inTime.summary(), "lateBytesDropped"), 0);
}

// Length-prefixed frames name the station: a dead one gives up its once-read (reported
// through the callback as given up) while the tags of the live station are still read.
TEST(DeadStation, GivesUpItsOnceReadAndKeepsPollingTheOthers)
{
    const HostResult result =
        runHost({"--framing", "length-prefixed", "--dead-station", "5", "--per-variable-station",
                 "--retries", "2", "--timeout", "50", "--tag", "a:6:1", "--write", "a=321",
                 "--read-once", "a@5", "--cycles", "2", "--json"});
    EXPECT_EQ(result.exitStatus, 1) << result.err;

    const std::vector<QJsonObject> reads = result.eventsOf("once-read");
    ASSERT_EQ(reads.size(), 1u) << result.out;
    EXPECT_EQ(reads[0].value(QLatin1String("finished")).toString(), QLatin1String("given-up"));
    EXPECT_EQ(number(reads[0], "station"), 5);
    const std::vector<QJsonObject> givenUp = result.eventsOf("given-up");
    ASSERT_EQ(givenUp.size(), 1u);
    EXPECT_EQ(number(givenUp[0], "code"), 41);
    EXPECT_EQ(givenUp[0].value(QLatin1String("role")).toString(), QLatin1String("once-read"));

    EXPECT_EQ(result.lastCycleValues().value(QLatin1String("a")).toInt(), 321);
    const QJsonObject controller = result.summary().value(QLatin1String("controller")).toObject();
    EXPECT_EQ(number(controller, "deadStation"), 3); // sent once and retried twice
}
} // namespace
