// SPDX-License-Identifier: MIT
// A short fault soak: jetter-soak checks every exchange against the built-in controller's own
// record of what it injected, while the writes and once-reads are handed to the driver again
// every cycle. The check's model must find no mismatch, the summary must
// account for every injected fault, and the resident size must not grow after the warm-up.
// scripts/soak runs the same for a million exchanges.

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "case_names.h"
#include "common/sanitizer_build.h"
#include "host_program.h"

namespace {

constexpr int kExchanges = 20000;
// Growth of the resident size after the warm-up that still counts as flat.
constexpr double kFlatKiB = 256;

// A figure of the summary or the check, as a double, so sums and sizes compare without casts.
double figure(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toDouble();
}

struct SoakCase {
    const char *name;
    std::vector<std::string> arguments; // framing, tags, work, faults
};

// Fourteen once-reads: hostIds past 11 give the result code offset 0, and more than five
// once-reads wait in a row.
std::vector<std::string> withOnceReads(std::vector<std::string> arguments)
{
    for (int i = 0; i < 14; ++i) {
        arguments.push_back("--read-once");
        arguments.push_back("6:" + std::to_string(700 + i));
    }
    return arguments;
}

// clang-format off
const SoakCase kSoakCases[] = {
    {"Delimited", withOnceReads({
        "--tag", "a:6:1", "--tag", "b:3:2:2", "--tag", "c:1:101", "--tag", "e:2:40",
        "--write", "6:500=7", "--write", "3:600=9", "--write", "2:610=1,0,1", "--write", "7:50=3",
        "--read-once", "3:710:2", "--read-once", "0:101",
        "--retries", "1", "--drop", "3", "--short", "3", "--garbage", "3", "--corrupt", "3",
        "--seed", "41"})},
    {"LengthPrefixedStations", withOnceReads({
        "--framing", "length-prefixed", "--per-variable-station", "--dead-station", "9",
        "--tag", "a:6:1", "--tag", "b:3:2:4", "--tag", "c:1:101:2",
        "--write", "6:500=7", "--write", "6:501@2=8,9", "--write", "2:610@2=1,0,1",
        "--write", "4:50@9=3", "--read-once", "3:710:2@2", "--read-once", "6:720@9",
        "--retries", "2", "--drop", "3", "--short", "3", "--garbage", "3", "--corrupt", "3",
        "--seed", "42"})},
    {"EveryFailureGivesUp", withOnceReads({
        "--framing", "length-prefixed",
        "--tag", "a:6:1", "--tag", "b:2:7:3", "--write", "6:500=7", "--write", "1:101=1",
        "--retries", "0", "--drop", "4", "--short", "4", "--garbage", "4", "--seed", "43"})},
};
// clang-format on

class FaultSoak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(FaultSoak, EveryVariableFinishesOnceAsItsFaultsCallFor)
{
    std::vector<std::string> arguments = GetParam().arguments;
    for (const char *argument :
         {"--gap", "0", "--timeout", "1", "--repeat-work", "1", "--quiet", "--json"})
        arguments.push_back(argument);
    arguments.push_back("--exchanges");
    arguments.push_back(std::to_string(kExchanges));
    const HostResult result = runSoak(arguments, std::chrono::seconds(100));
    ASSERT_TRUE(result.exitStatus == 0 || result.exitStatus == 1) << result.exitStatus << "\n"
                                                                  << result.out << result.err;

    const QJsonObject summary = result.summary();
    const QJsonObject soak = objectAt(summary, "soak");
    const QJsonObject controller = objectAt(summary, "controller");
    const QJsonObject givenUp = objectAt(summary, "givenUp");
    EXPECT_EQ(figure(soak, "mismatches"), 0)
        << QJsonDocument(soak.value(QLatin1String("mismatchTexts")).toArray()).toJson().constData();
    EXPECT_EQ(figure(summary, "exchanges"), kExchanges);
    EXPECT_EQ(figure(soak, "exchanges"), kExchanges);

    // The summary against the controller's counters. A changed value keeps the reply's
    // length: it is taken as a good reply.
    const double injected = figure(controller, "dropped") + figure(controller, "shortened") +
                            figure(controller, "garbled") + figure(controller, "deadStation");
    EXPECT_EQ(figure(summary, "framesSent"), figure(controller, "requests"));
    EXPECT_EQ(figure(summary, "goodReplies"),
              figure(controller, "replies") + figure(controller, "corrupted"));
    EXPECT_EQ(figure(summary, "retries") + figure(summary, "givenUpTotal"), injected);
    EXPECT_EQ(figure(controller, "malformed"), 0);
    const std::vector<std::string> &given = GetParam().arguments;
    if (std::find(given.begin(), given.end(), "--corrupt") != given.end()) {
        EXPECT_GT(figure(controller, "corrupted"), 0) << "a changed value reached the driver";
    }
    for (const char *kind : {"dropped", "shortened", "garbled", "corrupted", "deadStation"})
        EXPECT_EQ(figure(soak, (std::string("injected ") + kind).c_str()), figure(controller, kind))
            << kind;

    // Give-ups by code: the checker's finished variables against the summary's counts.
    std::map<QString, double> byCode;
    for (const QString &key : soak.keys()) {
        if (key.startsWith(QLatin1String("outcome ")))
            byCode[key.section(QLatin1Char(' '), 2)] += soak.value(key).toDouble();
    }
    for (const QString &code : givenUp.keys())
        EXPECT_EQ(byCode[code], givenUp.value(code).toDouble()) << code.toStdString();
    EXPECT_EQ(figure(soak, "givenUp"), figure(summary, "givenUpTotal"));

    // The host's own reports of the finished work against the checker's figures.
    double written = 0;
    double readWell = 0;
    double readGivenUp = 0;
    double droppedWrites = 0;
    double droppedOnceReads = 0;
    for (const QJsonObject &event : result.events()) {
        const QString kind = event.value(QLatin1String("event")).toString();
        if (kind == QLatin1String("written"))
            ++written;
        else if (kind == QLatin1String("once-read"))
            ++(event.value(QLatin1String("finished")).toString() == QLatin1String("well")
                   ? readWell
                   : readGivenUp);
        else if (kind == QLatin1String("dropped")) {
            droppedWrites += figure(event, "writes");
            droppedOnceReads += figure(event, "onceReads");
        }
    }
    EXPECT_EQ(written, figure(soak, "outcome write 1"));
    EXPECT_EQ(readWell, figure(soak, "callbacksWell"));
    // Status 2 for a once-read given up itself, or for one a purge took.
    EXPECT_EQ(readGivenUp + droppedOnceReads, figure(soak, "callbacksGivenUp"));
    EXPECT_EQ(droppedWrites, figure(soak, "purgedWrites"));
    EXPECT_EQ(droppedOnceReads, figure(soak, "purgedOnceReads"));
    EXPECT_EQ(result.eventsOf("given-up").size(), figure(summary, "givenUpTotal"));
    // Writes and once-reads kept flowing to the end of the run.
    EXPECT_GE(figure(soak, "lastWorkFinishedAt"), kExchanges * 0.9);

    // The faults reached every path: give-ups, purges and both callback statuses.
    EXPECT_GT(figure(soak, "givenUp"), 0);
    EXPECT_GT(figure(soak, "purgedOnceReads") + figure(soak, "purgedWrites"), 0);
    EXPECT_GT(figure(soak, "callbacksWell"), 0);
    EXPECT_GT(figure(soak, "callbacksGivenUp"), 0);

    const double warm = figure(soak, "rssAfterWarmUpKiB");
    EXPECT_GT(warm, 0);
    // The address sanitizer holds freed memory back in its quarantine, so the resident size
    // grows there without a leak; its leak check at exit covers that build.
    if (!kAddressSanitizer) {
        EXPECT_LE(figure(soak, "rssEndKiB"), warm + kFlatKiB)
            << "after warm-up " << warm << " KiB, peak " << figure(soak, "peakRssKiB");
    }
}

INSTANTIATE_TEST_SUITE_P(InProcess, FaultSoak, ::testing::ValuesIn(kSoakCases), CaseName());

// A reply later than the timeout is one the check's model does not allow for: the driver
// counts a retry where the controller served a good reply. The check says so, names the
// exchange, and the program ends with status 3.
TEST(SoakCheck, AMismatchEndsWithStatus3)
{
    const HostResult result = runSoak({"--tag", "a:6:1", "--delay", "30", "--timeout", "5", "--gap",
                                       "0", "--exchanges", "4", "--json"});
    EXPECT_EQ(result.exitStatus, 3) << result.out << result.err;
    const QJsonObject soak = objectAt(result.summary(), "soak");
    EXPECT_EQ(figure(soak, "exchanges"), 4);
    EXPECT_GE(figure(soak, "mismatches"), 4) << result.out; // one at least every exchange
    const QJsonArray texts = soak.value(QLatin1String("mismatchTexts")).toArray();
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.at(0).toString().startsWith(QLatin1String("exchange 1: "))) << result.out;
}

// The check needs the built-in controller's record: jetter-soak has no link options, and
// jetter-host no longer has the check.
TEST(SoakCheck, OnlyJetterSoakChecksAndOnlyInProcess)
{
    const HostResult overTcp = runSoak({"--tcp", "127.0.0.1:9", "--tag", "a:6:1", "--once"});
    EXPECT_EQ(overTcp.exitStatus, 2);
    EXPECT_NE(overTcp.err.find("jetter-soak: unknown option '--tcp'"), std::string::npos)
        << overTcp.err;
    const HostResult host = runHost({"--tag", "a:6:1", "--soak-check", "--once"});
    EXPECT_EQ(host.exitStatus, 2);
    EXPECT_NE(host.err.find("unknown option '--soak-check'"), std::string::npos) << host.err;
}
} // namespace
