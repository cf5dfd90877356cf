// SPDX-License-Identifier: MIT
// Values written through jetter-host and the loaded driver to the built-in simulated
// controller, read back by the next cycles, as far as each wire variant carries them:
//
// | variant         | types 0, 8 | types 1, 2 | types 3-5            | types 6, 7 (8) |
// |-----------------|------------|------------|----------------------|----------------|
// | delimited       | refused    | the bit    | 0 to 65535           | 32 bits        |
// | length-prefixed | the bit    | the bit    | 24 bits (sign kept)  | 32 bits        |
//
// (the refusals: unreachable_work_test.cpp)

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include "case_names.h"
#include "host_program.h"

namespace {
struct ReadBackCase {
    const char *name;
    const char *framing;
    const char *tag;      // NAME:TYPE:ADDRESS[:COUNT]
    const char *write;    // NAME=VALUES
    const char *readBack; // the tag's value in the last cycle, as JSON
    const char *route;    // how the host handed the write over
};

// clang-format off
const ReadBackCase kCases[] = {
    {"DelimitedBitType1",          "delimited", "lamp:1:101", "lamp=1", "1", "queued"},
    {"DelimitedBitType2",          "delimited", "coil:2:7", "coil=1", "1", "queued"},
    {"DelimitedType3Fits16Bits",   "delimited", "set:3:200", "set=1234", "1234", "queued"},
    {"DelimitedType3Largest",      "delimited", "set:3:200", "set=0xFFFF", "65535", "queued"},
    {"DelimitedType3SeveralValues","delimited", "s3:3:20:2", "s3=5,65529", "[5,65529]", "queued"},
    {"DelimitedType4SeveralValues","delimited", "lv:4:10:3", "lv=1,65534,3", "[1,65534,3]", "queued"},
    {"DelimitedType5",             "delimited", "t5:5:9", "t5=300", "300", "queued"},
    {"DelimitedType6",             "delimited", "sp:6:500", "sp=-123456789", "-123456789", "queued"},
    {"DelimitedType7SeveralValues","delimited", "p:7:9:2", "p=5,-6", "[5,-6]", "queued"},
    {"LengthPrefixedType0",        "length-prefixed", "f:0:105", "f=1", "1", "queued"},
    {"LengthPrefixedSeveralBits",  "length-prefixed", "b:1:101:3", "b=1,0,1", "[1,0,1]", "queued"},
    {"LengthPrefixedType3Keeps24", "length-prefixed", "set:3:200", "set=-70000", "-70000", "queued"},
    {"LengthPrefixedType3SignBit", "length-prefixed", "set:3:200", "set=0x800000", "-8388608", "queued"},
    {"LengthPrefixedType5Several", "length-prefixed", "w:5:1:2", "w=100000,-3", "[100000,-3]", "queued"},
    {"LengthPrefixedType8",        "length-prefixed", "l:8:3", "l=0x7FFFFFFF", "2147483647", "queued"},
    {"LengthPrefixedType6Hex",     "length-prefixed", "sp:6:500", "sp=0xFFFFFFFE", "-2", "queued"},
};
// clang-format on

QJsonValue jsonValue(const char *text)
{
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

class ReadBack : public ::testing::TestWithParam<ReadBackCase> {};

TEST_P(ReadBack, WrittenValueComesBackAsTheWireCarriesIt)
{
    const ReadBackCase &c = GetParam();
    const std::string tagName = std::string(c.tag).substr(0, std::string(c.tag).find(':'));
    const HostResult result = runHost({"--framing", c.framing, "--tag", c.tag, "--write", c.write,
                                       "--cycles", "2", "--gap", "0", "--json"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;

    EXPECT_EQ(result.lastCycleValues().value(QString::fromStdString(tagName)),
              jsonValue(c.readBack))
        << result.out;
    const std::vector<QJsonObject> writes = result.eventsOf("write");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value(QLatin1String("route")).toString(), QLatin1String(c.route));

    // Every frame was well formed, and only the writes with a frame reached the controller.
    const QJsonObject controller = result.summary().value(QLatin1String("controller")).toObject();
    EXPECT_EQ(controller.value(QLatin1String("malformed")).toInt(), 0);
    EXPECT_EQ(controller.value(QLatin1String("writes")).toInt() > 0,
              std::string(c.route) == "queued");
}

INSTANTIATE_TEST_SUITE_P(BothVariants, ReadBack, ::testing::ValuesIn(kCases), CaseName());

class OnceRead : public ::testing::TestWithParam<const char *> {};

// The once-read is reported only through the callback; it goes after the writes, so it sees
// them on the controller.
TEST_P(OnceRead, CallbackReportsTheValueOnTheController)
{
    const HostResult result =
        runHost({"--framing", GetParam(), "--write", "6:40=99", "--write", "4:100=7,8,9",
                 "--read-once", "6:40", "--read-once", "4:100:3", "--once", "--json"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::vector<QJsonObject> reads = result.eventsOf("once-read");
    ASSERT_EQ(reads.size(), 2u) << result.out;
    EXPECT_EQ(reads[0].value(QLatin1String("finished")).toString(), QLatin1String("well"));
    EXPECT_EQ(reads[0].value(QLatin1String("values")).toInt(), 99);
    EXPECT_EQ(reads[1].value(QLatin1String("values")), jsonValue("[7,8,9]"));
}

INSTANTIATE_TEST_SUITE_P(BothVariants, OnceRead, ::testing::Values("delimited", "length-prefixed"),
                         FramingName());
// Tags of different sizes and types, one whose address is written with a leading zero and one
// at the image's end, read in every pass between once-reads of other sizes: each value is its
// own, whatever size the read before it had.
TEST(ReadBackMixed, TagsOfEverySizeKeepTheirOwnValuesBetweenOnceReads)
{
    const HostResult result = runHost({"--framing",     "length-prefixed",
                                       "--tag",         "a:6:40:3",
                                       "--tag",         "b:6:500",
                                       "--tag",         "c:1:101:2",
                                       "--tag",         "z:6:050",
                                       "--tag",         "e:6:4999",
                                       "--write",       "a=1,2,3",
                                       "--write",       "b=-5",
                                       "--write",       "c=1,0",
                                       "--write",       "z=77",
                                       "--write",       "e=9",
                                       "--read-once",   "6:40:3",
                                       "--read-once",   "1:101",
                                       "--repeat-work", "1",
                                       "--cycles",      "3",
                                       "--gap",         "0",
                                       "--json"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const QJsonObject expected =
        QJsonDocument::fromJson(R"({"a":[1,2,3],"b":-5,"c":[1,0],"z":77,"e":9})").object();
    const std::vector<QJsonObject> cycles = result.eventsOf("cycle");
    ASSERT_EQ(cycles.size(), 3u) << result.out;
    // The first pass may read a tag before its write went out; from the second on, all stand.
    for (std::size_t i = 1; i < cycles.size(); ++i)
        EXPECT_EQ(cycles[i].value(QLatin1String("values")).toObject(), expected) << result.out;
    const std::vector<QJsonObject> reads = result.eventsOf("once-read");
    ASSERT_GE(reads.size(), 4u) << result.out;
    for (std::size_t i = 0; i + 1 < reads.size(); i += 2) {
        EXPECT_EQ(reads[i].value(QLatin1String("values")), jsonValue("[1,2,3]")) << i;
        EXPECT_EQ(reads[i + 1].value(QLatin1String("values")).toInt(), 1) << i;
    }
}
} // namespace
