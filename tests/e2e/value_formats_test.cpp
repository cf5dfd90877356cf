// SPDX-License-Identifier: MIT
// Values shown as operators read them: --format for every tag and once-read, a tag's own
// format (in its tag file line or --tag) winning over it, in the cycle lines, the once-read
// lines and the summary's value column; JSON keeps the numbers and adds "text" only where a
// format was asked.

#include <gtest/gtest.h>

#include <QJsonArray>

#include "host_program.h"

namespace {
// Length-prefixed writes carry negative values whole: speed -2, the two elements of levels -1
// (24 bits read back sign-extended) and 7, plain -5, the bit 1.
std::vector<std::string> formattedRun(const TemporaryFile &tags, std::vector<std::string> more)
{
    std::vector<std::string> arguments = {
        "-f",    "length-prefixed", "-t",    tags.path(), "--tag", "plain:6:501",
        "--tag", "bit:2:3:hex",     "-w",    "speed=-2",  "-w",    "levels=-1,7",
        "-w",    "plain=-5",        "-w",    "bit=1",     "-r",    "speed",
        "-r",    "6:501",           "--once"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

const char *const kTagFile = "speed  6 500   hex   # its own format\n"
                             "levels 3 100 2 bin\n";

TEST(ValueFormats, TextShowsEachValueInTheFormatAskedForIt)
{
    const TemporaryFile tags(kTagFile);
    const HostResult result = runHost(formattedRun(tags, {"--format", "unsigned"}));
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    for (const char *line : {"read once: speed (data type 6 at 500) = 0xFFFFFFFE\n",
                             "read once: 6:501 (data type 6 at 501) = 4294967291\n",
                             "cycle 1: speed=0xFFFFFFFE levels=[0b11111111_11111111_11111111, "
                             "0b00000000_00000000_00000111] plain=4294967291 bit=1\n"})
        EXPECT_NE(result.out.find(line), std::string::npos) << line << result.out;
    // The summary's value column.
    EXPECT_TRUE(containsMatch(result.out, "\n  speed +1 +0 +0 .* 0xFFFFFFFE\n")) << result.out;
    EXPECT_TRUE(containsMatch(result.out, "\n  plain +1 +0 +0 .* 4294967291\n")) << result.out;

    // Without --format the tags without one of their own are signed decimal.
    const HostResult plain = runHost(formattedRun(tags, {}));
    ASSERT_EQ(plain.exitStatus, 0) << plain.err;
    EXPECT_NE(plain.out.find("read once: 6:501 (data type 6 at 501) = -5\n"), std::string::npos)
        << plain.out;
    EXPECT_NE(plain.out.find("speed=0xFFFFFFFE levels=[0b11111111_11111111_11111111, "
                             "0b00000000_00000000_00000111] plain=-5 bit=1\n"),
              std::string::npos)
        << plain.out;
}

TEST(ValueFormats, JsonKeepsTheNumbersAndAddsTextWhereAFormatIsAsked)
{
    const TemporaryFile tags(kTagFile);
    const HostResult asked = runHost(formattedRun(tags, {"--format", "hex", "--json"}));
    ASSERT_EQ(asked.exitStatus, 0) << asked.err;
    const std::vector<QJsonObject> cycles = asked.eventsOf("cycle");
    ASSERT_EQ(cycles.size(), 1U);
    const QJsonObject values = objectAt(cycles.front(), "values");
    EXPECT_EQ(number(values, "speed"), -2);
    EXPECT_EQ(number(values, "plain"), -5);
    const QJsonObject text = objectAt(cycles.front(), "text");
    EXPECT_EQ(textAt(text, "speed"), QStringLiteral("0xFFFFFFFE"));
    EXPECT_EQ(textAt(text, "plain"), QStringLiteral("0xFFFFFFFB"));
    EXPECT_EQ(textAt(text, "bit"), QStringLiteral("1"));
    EXPECT_EQ(text.value(QLatin1String("levels")).toArray(),
              QJsonArray({QStringLiteral("0b11111111_11111111_11111111"),
                          QStringLiteral("0b00000000_00000000_00000111")}));
    const std::vector<QJsonObject> reads = asked.eventsOf("once-read");
    ASSERT_EQ(reads.size(), 2U);
    EXPECT_EQ(number(reads[1], "values"), -5);
    EXPECT_EQ(textAt(reads[1], "text"), QStringLiteral("0xFFFFFFFB")) << "6:501, as --format";
    const QJsonArray summaryTags = asked.summary().value(QLatin1String("tags")).toArray();
    ASSERT_EQ(summaryTags.size(), 4);
    EXPECT_EQ(textAt(summaryTags[0].toObject(), "text"), QStringLiteral("0xFFFFFFFE"));

    // Without --format only the tags with a format of their own have a text.
    const HostResult own = runHost(formattedRun(tags, {"--json"}));
    ASSERT_EQ(own.exitStatus, 0) << own.err;
    const QJsonObject ownText = objectAt(own.eventsOf("cycle").front(), "text");
    EXPECT_EQ(ownText.keys(), QStringList({QStringLiteral("bit"), QStringLiteral("levels"),
                                           QStringLiteral("speed")}));
    EXPECT_FALSE(own.eventsOf("once-read")[1].contains(QLatin1String("text")));

    // No format anywhere: no text at all.
    const HostResult none =
        runHost({"--tag", "a:6:1", "-w", "a=-1", "-r", "a", "--once", "--json"});
    ASSERT_EQ(none.exitStatus, 0) << none.err;
    EXPECT_EQ(none.out.find("\"text\""), std::string::npos) << none.out;
}

// A tag never read has no value, and no text either.
TEST(ValueFormats, ATagNeverReadHasANullText)
{
    const HostResult result = runHost(
        {"--tag", "a:6:1", "--tag", "b:6:2", "--exchanges", "1", "--format", "bin", "--json"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const QJsonArray tags = result.summary().value(QLatin1String("tags")).toArray();
    ASSERT_EQ(tags.size(), 2);
    EXPECT_EQ(textAt(tags[0].toObject(), "text"),
              QStringLiteral("0b00000000_00000000_00000000_00000000"));
    EXPECT_TRUE(tags[1].toObject().value(QLatin1String("text")).isNull());
    EXPECT_TRUE(tags[1].toObject().contains(QLatin1String("text")));
}
} // namespace
