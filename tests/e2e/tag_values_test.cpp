// SPDX-License-Identifier: MIT
// Tag values through jetter-host: a cycle is one pass over the tags, each value carries its
// quality and the time of its last good read, and the summary's figures a tag add up to the
// run's.

#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>

#include "case_names.h"
#include "host_program.h"
#include "loopback_peer.h"
#include "sim/delimited_frames.h"

namespace {
using std::chrono::seconds;

// The summary's objects a tag, by name.
std::map<std::string, QJsonObject> summaryTags(const HostResult &result)
{
    std::map<std::string, QJsonObject> tags;
    for (const QJsonValue &tag : result.summary().value(QLatin1String("tags")).toArray())
        tags[textAt(tag.toObject(), "name").toStdString()] = tag.toObject();
    return tags;
}

// One tag in one cycle event: its value, quality and last good read.
struct Shown {
    QJsonValue value;
    QString quality;
    QJsonValue lastGood;
};

Shown shownIn(const QJsonObject &cycle, const QString &tag)
{
    return {objectAt(cycle, "values").value(tag), objectAt(cycle, "quality").value(tag).toString(),
            objectAt(cycle, "lastGood").value(tag)};
}

struct PassCase {
    const char *name;
    const char *framing;
    int levelsFrames; // levels is three elements: a frame each, or one frame for all
};

const PassCase kPassCases[] = {{"Delimited", "delimited", 3},
                               {"LengthPrefixed", "length-prefixed", 1}};

// The example tags, five of one element and levels; the start-up is the write and the
// once-read of speed, one frame each.
constexpr int kStartUpFrames = 2;

int framesPerRead(const PassCase &c, const std::string &tag)
{
    return tag == "levels" ? c.levelsFrames : 1;
}

class Passes : public ::testing::TestWithParam<PassCase> {};

TEST_P(Passes, EachCycleReadsEveryTagOnceAfterTheStartUp)
{
    const PassCase &c = GetParam();
    const int passFrames = 5 + c.levelsFrames;
    for (const int cycles : {1, 5}) {
        SCOPED_TRACE(cycles);
        std::vector<std::string> arguments = {
            "--tags",     JETTER_EXAMPLE_TAGS, "--framing", c.framing, "--write",
            "speed=1234", "--read-once",       "speed",     "--gap",   "0",
            "--json"};
        if (cycles == 1)
            arguments.push_back("--once");
        else
            arguments.insert(arguments.end(), {"--cycles", std::to_string(cycles)});
        const HostResult result = runHost(arguments);
        ASSERT_EQ(result.exitStatus, 0) << result.err;

        const std::vector<QJsonObject> events = result.eventsOf("cycle");
        ASSERT_EQ(events.size(), static_cast<std::size_t>(cycles));
        for (int i = 0; i < cycles; ++i)
            EXPECT_EQ(number(events[static_cast<std::size_t>(i)], "cycle"), i + 1);
        EXPECT_EQ(shownIn(events.front(), QStringLiteral("speed")).value.toInt(), 1234);

        const QJsonObject summary = result.summary();
        EXPECT_EQ(number(summary, "cycles"), cycles);
        EXPECT_EQ(number(summary, "framesSent"), kStartUpFrames + cycles * passFrames);
        EXPECT_EQ(number(objectAt(summary, "controller"), "requests"),
                  number(summary, "framesSent"));
        const std::map<std::string, QJsonObject> tags = summaryTags(result);
        EXPECT_EQ(tags.size(), 6u);
        for (const auto &[name, tag] : tags)
            EXPECT_EQ(number(tag, "frames"), cycles * framesPerRead(c, name)) << name;
        const QJsonObject work = objectAt(summary, "work");
        EXPECT_EQ(number(objectAt(work, "writes"), "frames"), 1);
        EXPECT_EQ(number(objectAt(work, "onceReads"), "frames"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(BothVariants, Passes, ::testing::ValuesIn(kPassCases), CaseName());

// A controller on loopback that answers everything, except: it takes the first write of
// speed without storing it (speed stays 77), and from the second write on it answers nothing
// about speed. The second write, sent at the start of cycle 2, puts 1234 into the driver's
// image; then the write and the read of speed are given up. The image's 1234 was never the
// controller's: speed must show 77, given up, with the time of its read in cycle 1.
TEST(Quality, AGivenUpTagShowsItsLastGoodValueNotTheImage)
{
    const Listener listener;
    std::unique_ptr<ChildProcess> host =
        startHost({"--tcp", listener.address(), "--tag", "speed:6:500", "--tag", "next:6:501",
                   "--write", "speed=1234", "--repeat-work", "1", "--cycles", "2", "--retries", "0",
                   "--timeout", "50", "--json"});
    std::map<std::uint32_t, std::int32_t> registers = {{500, 77}, {501, 5}};
    int speedWrites = 0;
    serveDelimited(listener, seconds(20), [&](const SimRequest &request) {
        if (request.isWrite)
            ++speedWrites;
        if (request.address == 500 && speedWrites >= 2)
            return std::optional<std::vector<std::uint8_t>>();
        return std::optional<std::vector<std::uint8_t>>(
            buildDelimitedReply(request, {registers[request.address]}));
    });
    ASSERT_EQ(host->wait(seconds(10)), 1) << host->errors();
    HostResult result;
    result.out = host->output();

    const std::vector<QJsonObject> cycles = result.eventsOf("cycle");
    ASSERT_EQ(cycles.size(), 2u) << result.out;
    const Shown speed1 = shownIn(cycles[0], QStringLiteral("speed"));
    const Shown speed2 = shownIn(cycles[1], QStringLiteral("speed"));
    EXPECT_EQ(speed1.value.toInt(), 77);
    EXPECT_EQ(speed1.quality, QLatin1String("good"));
    EXPECT_EQ(speed2.value.toInt(), 77) << "the image's value, not the controller's";
    EXPECT_EQ(speed2.quality, QLatin1String("given-up"));
    EXPECT_EQ(speed2.lastGood, speed1.lastGood);
    const Shown next2 = shownIn(cycles[1], QStringLiteral("next"));
    EXPECT_EQ(next2.quality, QLatin1String("good"));
    EXPECT_GT(next2.lastGood.toString(),
              shownIn(cycles[0], QStringLiteral("next")).lastGood.toString());

    const QJsonObject speed = summaryTags(result)["speed"];
    EXPECT_EQ(speed.value(QLatin1String("value")).toInt(), 77);
    EXPECT_EQ(textAt(speed, "quality"), QLatin1String("given-up"));
    EXPECT_EQ(objectAt(speed, "givenUp"), QJsonObject({{QLatin1String("41"), 1}}));
    EXPECT_EQ(number(objectAt(objectAt(result.summary(), "work"), "writes"), "givenUpTotal"), 1);
}

const QRegularExpression
    kRfc3339(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3}Z$"));

// Seeded drops without retries give tags up now and then between good reads. In every cycle
// each tag was read well (good; uncertain when read right after a drop; stale when a later
// drop made its station silent) or given up; read well, it was read again, later than before;
// given up, it keeps the value and the time of its last good read, or shows null. The times
// are UTC in RFC 3339 with milliseconds, and lie within the run.
TEST(Quality, GivenUpKeepsTheLastGoodReadAndTimesAreUtc)
{
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const HostResult result =
        runHost({"--tags", JETTER_EXAMPLE_TAGS, "--live", "--drop", "25", "--retries", "0",
                 "--seed", "8", "--timeout", "20", "--cycles", "10", "--json"});
    const QDateTime after = QDateTime::currentDateTimeUtc();
    ASSERT_EQ(result.exitStatus, 1) << result.err;

    std::map<QString, Shown> last; // each tag as the cycle before showed it
    std::map<QString, int> readWell;
    int givenUpAfterAGoodRead = 0;
    int givenUpNeverRead = 0;
    for (const QJsonObject &cycle : result.eventsOf("cycle")) {
        for (const QString &tag : objectAt(cycle, "values").keys()) {
            SCOPED_TRACE(tag.toStdString() + " in cycle " + std::to_string(number(cycle, "cycle")));
            const Shown now = shownIn(cycle, tag);
            const QString time = now.lastGood.toString();
            if (!now.lastGood.isNull()) {
                EXPECT_TRUE(kRfc3339.match(time).hasMatch()) << time.toStdString();
                const QDateTime parsed = QDateTime::fromString(time, Qt::ISODateWithMs);
                ASSERT_TRUE(parsed.isValid()) << time.toStdString();
                EXPECT_EQ(parsed.timeSpec(), Qt::UTC);
                EXPECT_EQ(parsed.toString(Qt::ISODateWithMs), time);
                EXPECT_GE(parsed.toMSecsSinceEpoch(), before.toMSecsSinceEpoch());
                EXPECT_LE(parsed.toMSecsSinceEpoch(), after.toMSecsSinceEpoch());
            }
            const auto previous = last.find(tag);
            if (now.quality != QLatin1String("given-up")) {
                EXPECT_TRUE(now.quality == QLatin1String("good") ||
                            now.quality == QLatin1String("uncertain") ||
                            now.quality == QLatin1String("stale"))
                    << now.quality.toStdString();
                ++readWell[now.quality];
                ASSERT_FALSE(now.value.isNull());
                if (previous != last.end() && !previous->second.lastGood.isNull()) {
                    EXPECT_GT(time, previous->second.lastGood.toString());
                }
            } else {
                const bool hadValue = previous != last.end() && !previous->second.value.isNull();
                EXPECT_EQ(now.value, hadValue ? previous->second.value : QJsonValue());
                EXPECT_EQ(now.lastGood, hadValue ? previous->second.lastGood : QJsonValue());
                ++(hadValue ? givenUpAfterAGoodRead : givenUpNeverRead);
            }
            last[tag] = now;
        }
    }
    // The seed reaches both kinds of give-up, and values read after a drop and before one.
    // (A drop comes nearly every cycle: the values are seldom good.)
    EXPECT_GT(givenUpAfterAGoodRead, 0);
    EXPECT_GT(givenUpNeverRead, 0);
    for (const char *quality : {"uncertain", "stale"})
        EXPECT_GT(readWell[QLatin1String(quality)], 0) << quality;
}

struct StopCase {
    const char *name;
    const char *exchanges;
    const char *qualities[3]; // of a, b and c in the summary
    const char *marks;        // the value column of the text summary for a, b and c
};

// Tags a, b and c, one frame each, no start-up: a pass is three exchanges. After five the
// second pass has read a and b, and c is stale; after one, b and c were never read.
const StopCase kStopCases[] = {
    {"InTheSecondPass", "5", {"good", "good", "stale"}, "a: [0-9]+\nb: 0\nc: 0~\n"},
    {"InTheFirstPass", "1", {"good", "never-read", "never-read"}, "a: [0-9]+\nb: -\nc: -\n"},
};

class StopInAPass : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopInAPass, TagsTheOpenPassHasNotReadAreStaleOrNeverRead)
{
    const StopCase &c = GetParam();
    const std::vector<std::string> arguments = {
        "--live", "--tag", "a:6:0", "--tag", "b:6:2", "--tag", "c:6:3", "--exchanges", c.exchanges};
    std::vector<std::string> json = arguments;
    json.push_back("--json");
    const HostResult result = runHost(json);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::map<std::string, QJsonObject> tags = summaryTags(result);
    const std::vector<QJsonObject> cycles = result.eventsOf("cycle");
    for (int i = 0; i < 3; ++i) {
        const std::string name(1, static_cast<char>('a' + i));
        SCOPED_TRACE(name);
        const QJsonObject &tag = tags.at(name);
        const QString quality = QLatin1String(c.qualities[i]);
        EXPECT_EQ(textAt(tag, "quality"), quality);
        if (quality == QLatin1String("never-read")) {
            EXPECT_TRUE(tag.value(QLatin1String("value")).isNull());
            EXPECT_TRUE(tag.value(QLatin1String("lastGood")).isNull());
        } else if (quality == QLatin1String("stale")) {
            // The value and the time of the read in the pass before.
            ASSERT_EQ(cycles.size(), 1u);
            const Shown before = shownIn(cycles[0], QString::fromStdString(name));
            EXPECT_EQ(tag.value(QLatin1String("value")), before.value);
            EXPECT_EQ(tag.value(QLatin1String("lastGood")), before.lastGood);
        }
    }

    // The text summary's table: each row ends with the value and its mark.
    const HostResult text = runHost(arguments);
    ASSERT_EQ(text.exitStatus, 0) << text.err;
    std::string values;
    for (const char *name : {"a", "b", "c"}) {
        const QRegularExpressionMatch row =
            QRegularExpression(
                QStringLiteral("\n  %1 .* ([-0-9]+[~?]?)\n").arg(QLatin1String(name)))
                .match(QString::fromStdString(text.out));
        ASSERT_TRUE(row.hasMatch()) << text.out;
        values += std::string(name) + ": " + row.captured(1).toStdString() + "\n";
    }
    EXPECT_TRUE(containsMatch(values, c.marks)) << values;
}

INSTANTIATE_TEST_SUITE_P(Run, StopInAPass, ::testing::ValuesIn(kStopCases), CaseName());

// Drops, cut replies and garbage on a run with writes and once-reads: every frame, retry and
// give-up counts for one tag, the writes or the once-reads, and their figures add up to the
// run's. Round trips are in order, and the longest waited the timeout for a withheld reply.
class Figures : public ::testing::TestWithParam<const char *> {};

TEST_P(Figures, AddUpToTheRunsTotals)
{
    const HostResult result =
        runHost({"--framing",   GetParam(),   "--tags",      JETTER_EXAMPLE_TAGS,
                 "--write",     "speed=1234", "--write",     "6:600=5",
                 "--read-once", "speed",      "--read-once", "4:10:3",
                 "--drop",      "10",         "--short",     "10",
                 "--garbage",   "10",         "--seed",      "11",
                 "--retries",   "1",          "--timeout",   "30",
                 "--gap",       "0",          "--cycles",    "8",
                 "--json"});
    ASSERT_TRUE(result.exitStatus == 0 || result.exitStatus == 1) << result.err;
    const QJsonObject summary = result.summary();

    const QJsonObject work = objectAt(summary, "work");
    std::vector<QJsonObject> variables = {objectAt(work, "writes"), objectAt(work, "onceReads")};
    for (const auto &entry : summaryTags(result))
        variables.push_back(entry.second);
    ASSERT_EQ(variables.size(), 8u);
    int frames = 0;
    int retries = 0;
    int givenUp = 0;
    std::map<QString, int> byCode;
    int longestUs = 0;
    for (const QJsonObject &variable : variables) {
        SCOPED_TRACE(textAt(variable, "name").toStdString());
        frames += number(variable, "frames");
        retries += number(variable, "retries");
        givenUp += number(variable, "givenUpTotal");
        const QJsonObject codes = objectAt(variable, "givenUp");
        int total = 0;
        for (const QString &code : codes.keys()) {
            byCode[code] += codes.value(code).toInt();
            total += codes.value(code).toInt();
        }
        EXPECT_EQ(total, number(variable, "givenUpTotal"));
        const QJsonObject trips = objectAt(variable, "roundTripUs");
        ASSERT_EQ(trips.isEmpty(), number(variable, "frames") == 0);
        EXPECT_LE(number(trips, "min"), number(trips, "median"));
        EXPECT_LE(number(trips, "median"), number(trips, "p99"));
        EXPECT_LE(number(trips, "p99"), number(trips, "max"));
        longestUs = std::max(longestUs, number(trips, "max"));
    }
    EXPECT_EQ(frames, number(summary, "framesSent"));
    EXPECT_EQ(retries, number(summary, "retries"));
    EXPECT_EQ(givenUp, number(summary, "givenUpTotal"));
    std::map<QString, int> summaryCodes;
    const QJsonObject codes = objectAt(summary, "givenUp");
    for (const QString &code : codes.keys())
        summaryCodes[code] = codes.value(code).toInt();
    EXPECT_EQ(byCode, summaryCodes);
    EXPECT_GT(retries + givenUp, 0);
    ASSERT_GT(number(objectAt(summary, "controller"), "dropped"), 0);
    EXPECT_GE(longestUs, 30000);
}

INSTANTIATE_TEST_SUITE_P(BothVariants, Figures, ::testing::Values("delimited", "length-prefixed"),
                         FramingName());
} // namespace
