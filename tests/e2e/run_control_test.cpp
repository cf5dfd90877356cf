// SPDX-License-Identifier: MIT
// How a run starts, counts its cycles, ends and reports: --once and --cycles, SIGINT and
// SIGTERM, the text output, the trace file, and the example tag file with live values.

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <csignal>

#include "case_names.h"
#include "host_program.h"

namespace {
using std::chrono::seconds;

TEST(Cycles, RunEndsAfterTheCyclesAsked)
{
    const HostResult once = runHost({"--tag", "a:6:1", "--tag", "b:2:3", "--once", "--json"});
    EXPECT_EQ(once.exitStatus, 0) << once.err;
    EXPECT_EQ(once.eventsOf("cycle").size(), 1u);

    // A cycle reads every tag once: five cycles of three tags are fifteen frames.
    const HostResult five = runHost({"--tag", "a:6:1", "--tag", "b:6:2", "--tag", "c:1:101",
                                     "--cycles", "5", "--gap", "0", "--json"});
    EXPECT_EQ(five.exitStatus, 0) << five.err;
    EXPECT_EQ(five.eventsOf("cycle").size(), 5u);
    EXPECT_EQ(number(five.summary(), "cycles"), 5);
    EXPECT_EQ(number(five.summary(), "framesSent"), 15);
}

// The driver takes at most five writes in a row, so it reads the tag once before the last two
// writes; the one cycle still comes after all seven writes and the once-read, since cycles
// begin only once the writes and once-reads handed over at the start are done.
TEST(Cycles, OneCycleComesAfterEveryWriteAndOnceRead)
{
    std::vector<std::string> arguments = {"--tag",  "last:6:606", "--read-once", "6:600",
                                          "--once", "--json",     "--gap",       "0"};
    for (int i = 0; i < 7; ++i) {
        arguments.insert(arguments.end(), {"--write", "6:" + std::to_string(600 + i) + "=" +
                                                          std::to_string(100 + i)});
    }
    const HostResult result = runHost(arguments);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.eventsOf("written").size(), 7u);
    EXPECT_EQ(result.eventsOf("once-read").size(), 1u);
    const QJsonObject controller = result.summary().value(QLatin1String("controller")).toObject();
    EXPECT_EQ(number(controller, "writes"), 7);
    EXPECT_EQ(result.lastCycleValues().value(QLatin1String("last")).toInt(), 106);
}

// Waiting for a late reply, for the gap and for nothing to do sleeps in poll(): the run takes
// its time on the clock, not on the processor.
TEST(Waiting, UsesNoProcessorTime)
{
    const HostResult result = runHost({"--tag", "a:6:1", "--delay", "150", "--timeout", "400",
                                       "--gap", "100", "--cycles", "6", "--json"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_GT(result.wallSeconds, 1.2);
    EXPECT_LT(result.cpuSeconds, 0.3 * result.wallSeconds);
}

class Interrupt : public ::testing::TestWithParam<int> {};

TEST_P(Interrupt, EndsTheLoopWithTheSummary)
{
    std::unique_ptr<ChildProcess> host = startHost({"--tag", "a:6:1", "--json"});
    ASSERT_TRUE(host->readLineStartingWith("{\"cycle\"", seconds(10))) << host->errors();
    host->signal(GetParam());
    EXPECT_EQ(host->wait(seconds(10)), 0) << host->errors();
    HostResult result;
    result.out = host->output();
    EXPECT_GE(number(result.summary(), "cycles"), 1) << result.out;
    EXPECT_TRUE(result.summary().value(QLatin1String("interrupted")).toBool());
}

INSTANTIATE_TEST_SUITE_P(Host, Interrupt, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int> &c) {
                             return c.param == SIGINT ? "Sigint" : "Sigterm";
                         });

// Piped text output: one line a cycle, results in words, the summary's counters and its
// table a tag. Nothing was ever read: the values are "-", marked given up, never 0.
TEST(TextOutput, CycleLinesGiveUpsAndSummary)
{
    const HostResult result =
        runHost({"--tag", "sp:6:500", "--tag", "lv:3:7:2", "--write", "sp=42", "--drop", "100",
                 "--retries", "1", "--timeout", "30", "--once"});
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_NE(result.out.find("write sp=42: queued for the controller"), std::string::npos);
    EXPECT_NE(result.out.find("given up: write sp (data type 6 at 500, station 1): 41 no reply"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("cycle 1: sp=-? lv=-?\n"), std::string::npos) << result.out;
    EXPECT_TRUE(containsMatch(result.out, "frames sent +[0-9]+\n"));
    EXPECT_TRUE(containsMatch(result.out, "given up +[0-9]+  \\(41 no reply: [0-9]+\\)"))
        << result.out;
    EXPECT_TRUE(containsMatch(result.out, "exchanges/s +[0-9]+\\.[0-9]"));
    // The write and each tag: two frames, one retry, one give-up; round trips in ms.
    EXPECT_TRUE(containsMatch(result.out, "\n  tag +frames +retries +given up +min ms +median ms "
                                          "+p99 ms +max ms +value\n"))
        << result.out;
    const std::string trips = "( +[0-9]+\\.[0-9]{3}){4}";
    const std::pair<std::string, std::string> rows[] = {
        {"sp", "  -\\?"}, {"lv", "  -\\?"}, {"\\(writes\\)", ""}};
    for (const auto &[name, value] : rows) {
        const std::string row = "\n  " + name + " +2 +1 +1 \\(41: 1\\)" + trips + value + "\n";
        EXPECT_TRUE(containsMatch(result.out, row.c_str())) << row << "\n" << result.out;
    }
}

TEST(TraceFile, HoldsEveryFrameAndReplyWithItsResult)
{
    const TemporaryFile trace("");
    const HostResult result = runHost(
        {"--tag", "sp:6:500", "--write", "sp=1234", "--once", "--trace-file", trace.path()});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    QFile file(QString::fromStdString(trace.path()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string text = file.readAll().toStdString();
    // The delimited type 6 write of 1234 at 500, and its read back.
    EXPECT_TRUE(containsMatch(text, "[0-9:.]+ send +15  DA 7F 01 00 00 00 01 F4 0A "
                                    "00 00 04 D2 4F DB  sp"))
        << text;
    EXPECT_TRUE(containsMatch(text, "reply  9/9  DA 7E 01 00 00 04 D2 [0-9A-F]{2} DB  -> 1 good"))
        << text;
    EXPECT_EQ(result.err, "");
}

// The example tag file parses, and the live values change from one cycle to the next.
TEST(ExampleTags, ShowLifeWithLiveValues)
{
    const HostResult result =
        runHost({"--tags", JETTER_EXAMPLE_TAGS, "--live", "--cycles", "3", "--json"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::vector<QJsonObject> cycles = result.eventsOf("cycle");
    ASSERT_EQ(cycles.size(), 3u);
    int last = -1;
    for (const QJsonObject &cycle : cycles) {
        const int counter = number(cycle.value(QLatin1String("values")).toObject(), "counter");
        EXPECT_GT(counter, last);
        last = counter;
    }
}
} // namespace
