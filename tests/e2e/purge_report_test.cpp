// SPDX-License-Identifier: MIT
// The purge after a give-up: the driver drops the waiting writes and once-reads of the
// station (of every station without per-variable stations) and reports only the once-reads.
// jetter-host names each dropped write and once-read, in text and in JSON, and exits with 1.

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "case_names.h"
#include "host_program.h"

namespace {
struct PurgeCase {
    const char *name;
    std::vector<std::string> arguments;
    const char *givenUp;  // the name of the write given up
    const char *purged;   // the JSON "purged" list
    const char *textLine; // the text form's line
    const char *written;  // the one write that reached the controller
    int writeEntries;     // of the driver's write list: a bit write has one an element
};

// clang-format off
const PurgeCase kPurgeCases[] = {
    {"DeadStation",
     {"--framing", "length-prefixed", "--dead-station", "5", "--per-variable-station",
      "--write", "6:500@5=1", "--write", "6:501@5=2", "--write", "2:10@5=1,0,1", "--write", "6:600=3",
      "--read-once", "6:7@5", "--read-once", "a"},
     "6:500",
     R"([{"address":501,"count":1,"dataType":6,"name":"6:501","role":"write","station":5,"write":"6:501@5=2"},)"
     R"({"address":10,"count":3,"dataType":2,"name":"2:10","role":"write","station":5,"write":"2:10@5=1,0,1"},)"
     R"({"address":7,"count":1,"dataType":6,"name":"6:7","role":"once-read","station":5}])",
     "dropped with it: write 6:501@5=2 (data type 6 at 501, station 5); "
     "write 2:10@5=1,0,1 (data type 2 at 10, 3 elements, station 5); "
     "once-read 6:7 (data type 6 at 7, station 5)",
     "6:600", 4},
    {"EveryReplyDropped",
     {"--drop", "100", "--write", "a=1", "--write", "7:3=9,8", "--read-once", "6:7", "--read-once", "a"},
     "a",
     R"([{"address":3,"count":2,"dataType":7,"name":"7:3","role":"write","station":1,"write":"7:3=9,8"},)"
     R"({"address":7,"count":1,"dataType":6,"name":"6:7","role":"once-read","station":1},)"
     R"({"address":1,"count":1,"dataType":6,"name":"a","role":"once-read","station":1}])",
     "dropped with it: write 7:3=9,8 (data type 7 at 3, 2 elements, station 1); "
     "once-read 6:7 (data type 6 at 7, station 1); once-read a (data type 6 at 1, station 1)",
     nullptr, 1},
};
// clang-format on

std::vector<std::string> runArguments(const PurgeCase &c, bool json)
{
    std::vector<std::string> arguments = {"--retries", "0",     "--timeout", "30",    "--gap",
                                          "0",         "--tag", "a:6:1",     "--once"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    if (json)
        arguments.push_back("--json");
    return arguments;
}

class PurgeReport : public ::testing::TestWithParam<PurgeCase> {};

TEST_P(PurgeReport, NamesEveryDroppedWriteAndOnceReadAndEndsWithStatus1)
{
    const PurgeCase &c = GetParam();
    const HostResult result = runHost(runArguments(c, true));
    EXPECT_EQ(result.exitStatus, 1) << result.err;

    const std::vector<QJsonObject> givenUp = result.eventsOf("given-up");
    ASSERT_GE(givenUp.size(), 1u) << result.out; // the write first, then maybe the tag
    EXPECT_EQ(givenUp[0].value(QLatin1String("name")).toString(), QLatin1String(c.givenUp));
    EXPECT_EQ(givenUp[0].value(QLatin1String("role")).toString(), QLatin1String("write"));

    const std::vector<QJsonObject> dropped = result.eventsOf("dropped");
    ASSERT_EQ(dropped.size(), 1u) << result.out;
    const QJsonArray purged = dropped[0].value(QLatin1String("purged")).toArray();
    EXPECT_EQ(purged, QJsonDocument::fromJson(c.purged).array())
        << QJsonDocument(purged).toJson().constData();
    int onceReads = 0;
    for (const QJsonValue item : purged)
        onceReads += item.toObject().value(QLatin1String("role")) == QLatin1String("once-read");
    EXPECT_EQ(number(dropped[0], "onceReads"), onceReads);
    EXPECT_EQ(number(dropped[0], "writes"), c.writeEntries);

    // The purged once-reads end only in the purge's report; the others as they finished.
    const std::vector<QJsonObject> reads = result.eventsOf("once-read");
    for (const QJsonObject &read : reads) {
        for (const QJsonValue item : purged)
            EXPECT_NE(read.value(QLatin1String("name")),
                      item.toObject().value(QLatin1String("name")));
    }
    const std::vector<QJsonObject> written = result.eventsOf("written");
    ASSERT_EQ(written.size(), c.written != nullptr ? 1u : 0u) << result.out;
    if (c.written != nullptr) {
        EXPECT_EQ(written[0].value(QLatin1String("name")).toString(), QLatin1String(c.written));
    }

    const HostResult text = runHost(runArguments(c, false));
    EXPECT_EQ(text.exitStatus, 1) << text.err;
    EXPECT_NE(text.out.find(c.textLine), std::string::npos) << text.out;
}

INSTANTIATE_TEST_SUITE_P(Host, PurgeReport, ::testing::ValuesIn(kPurgeCases), CaseName());

// Writes to one element take the place of a waiting one in the driver's list, as the host's
// own list does: the run still ends, with the last value written.
TEST(PendingWrites, AWriteThatTakesAWaitingOnesPlaceIsFinished)
{
    const HostResult result =
        runHost({"--framing", "length-prefixed", "--tag", "a:6:1", "--tag", "b:2:7:2",
                 "--write", "a=1", "--write", "a=2",
                 "--write", "a=3", "--write", "b=1,1", "--write", "2:8=0", "--once", "--json"},
                std::chrono::seconds(10));
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.lastCycleValues().value(QLatin1String("a")).toInt(), 3);
    EXPECT_EQ(result.lastCycleValues().value(QLatin1String("b")).toArray(),
              QJsonDocument::fromJson("[1,0]").array());
    EXPECT_EQ(result.eventsOf("dropped").size(), 0u);
}
} // namespace
