// SPDX-License-Identifier: MIT
// Work that cannot reach the controller as it is asked for: refused at the start with the
// tag, write or once-read named and the rule, exit status 2 and not a single frame; the
// work at the very edge of each rule still goes out and comes back.

#include <QJsonArray>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_names.h"
#include "host_program.h"

namespace {
// "V,V,...": `count` values of `value`.
std::string values(int count, const std::string &value)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? "," : "") + value;
    return text;
}

std::vector<std::string> onceReads(int count)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back("--read-once");
        arguments.push_back("6:" + std::to_string(i));
    }
    return arguments;
}

void expectRefused(const HostResult &result, const std::vector<std::string> &messages)
{
    EXPECT_EQ(result.exitStatus, 2) << result.out;
    for (const std::string &message : messages) {
        EXPECT_NE(result.err.find(message), std::string::npos)
            << "expected \"" << message << "\" in: " << result.err;
    }
    EXPECT_EQ(result.out.find("summary"), std::string::npos) << result.out;
}

struct RefusedCase {
    const char *name;
    std::vector<std::string> arguments;
    std::vector<std::string> messages; // each somewhere on standard error
};

const std::string kBitForm = "(a group from 1, then the bit 01 to 16: 101 to 116, 201 to 216";

// clang-format off
const RefusedCase kRefusedCases[] = {
    // Bit codes of types 0 and 1, in every element of tags, writes and once-reads.
    {"TagBitPastSixteen", {"--tag", "x:1:117"},
     {"--tag x:1:117: address: '117' is not a bit address of data type 1 " + kBitForm,
      "117 names the same bit as 201"}},
    {"TagBitBelow101", {"--tag", "x:0:100"},
     {"--tag x:0:100: address: '100' is not a bit address of data type 0", "100 names no bit at all"}},
    {"TagBitsPastTheGroup", {"--tag", "x:1:115:3"},
     {"--tag x:1:115:3: count: 3 elements from 115 reach 117, which is not a bit address of data type 1",
      "117 names the same bit as 201"}},
    {"TagBitOfGroupZero", {"--tag", "x:1:99"}, {"'99' is not a bit address", "99 names the same bit as 603"}},
    {"WriteBitAddress", {"--write", "1:217=1"},
     {"--write 1:217=1: '217' is not a bit address of data type 1", "217 names the same bit as 301"}},
    {"WriteBitsPastTheGroup", {"--set-register-mode", "0", "--write", "0:215=1,1,1"},
     {"--write 0:215=1,1,1: 3 values from 215 reach 217, which is not a bit address of data type 0"}},
    {"ImageOnlyWriteBitAddress", {"--set-register-mode", "0", "--write", "0:2417=1"},
     {"--write 0:2417=1: '2417' is not a bit address of data type 0", "2417 names the same bit as 2501"}},
    {"OnceReadBitAddress", {"--read-once", "1:300"},
     {"--read-once 1:300: '300' is not a bit address of data type 1", "300 names the same bit as 216"}},
    {"OnceReadBitsPastTheGroup", {"--read-once", "0:2416:2"},
     {"--read-once 0:2416:2: 2 elements from 2416 reach 2417"}},
    // Values the delimited variant carries in 16 bits.
    {"DelimitedType3PastSixteenBits", {"--write", "3:200=65536"},
     {"--write 3:200=65536: 65536 does not fit a delimited write of data type 3, which carries 0 to 65535"}},
    {"DelimitedType4Negative", {"--tag", "lv:4:10:3", "--write", "lv=1,-1,3"},
     {"--write lv=1,-1,3: -1 does not fit a delimited write of data type 4"}},
    {"DelimitedType5Hex", {"--write", "5:9=0xFFFFFFFF"},
     {"--write 5:9=0xFFFFFFFF: -1 does not fit a delimited write of data type 5"}},
    // A delimited bit read carries one bit.
    {"DelimitedBitTagOfSeveral", {"--tag", "l:1:101:4"},
     {"--tag l:1:101:4: count: the delimited wire reads one bit a request", "--framing length-prefixed"}},
    {"DelimitedBitOnceReadOfSeveral", {"--read-once", "2:10:3"},
     {"--read-once 2:10:3: count: the delimited wire reads one bit a request"}},
    // Types without a delimited write frame.
    {"DelimitedType0", {"--write", "0:101=1"},
     {"--write 0:101=1: data type 0 has no write frame in the delimited variant",
      "--framing length-prefixed", "--set-register-mode 0"}},
    {"DelimitedType8OfATag", {"--tag", "l:8:3", "--write", "l=5"},
     {"--write l=5: data type 8 has no write frame in the delimited variant"}},
    // The length byte of a length-prefixed frame.
    {"LengthPrefixedPast233Bytes", {"--framing", "length-prefixed", "--write", "6:0=" + values(59, "1")},
     {"a length-prefixed write carries at most 233 data bytes, 58 values of data type 6; this one has 59"}},
    {"LengthPrefixedType3Past233Bytes", {"--framing", "length-prefixed", "--write", "3:10=" + values(60, "7")},
     {"58 values of data type 3; this one has 60"}},
    // The driver's lists.
    {"WriteListFull", {"--write", "2:0=" + values(1000, "1"), "--write", "6:1=5", "--write", "2:1000=" + values(24, "0")},
     {"--write 2:1000=0,", "the writes take 1025 entries of the driver's write list, which holds 1024"}},
    {"OnceReadListFull", onceReads(1025),
     {"--read-once 6:1024: more once-reads than the driver's once-read list holds (1024)"}},
};
// clang-format on

class UnreachableWork : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(UnreachableWork, IsRefusedAtTheStartWithItsRule)
{
    expectRefused(runHost(GetParam().arguments), GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(Host, UnreachableWork, ::testing::ValuesIn(kRefusedCases), CaseName());

TEST(UnreachableWork, TagFileLineIsNamed)
{
    const TemporaryFile file("# name type address count\nok 1 116\nlamp 1 117\n");
    expectRefused(runHost({"--tags", file.path(), "--once"}),
                  {file.path() + ":3: address: '117' is not a bit address of data type 1"});
}

struct EdgeCase {
    const char *name;
    const char *framing;
    std::vector<std::string> arguments; // tags and writes
    const char *lastValues;             // the last cycle's values, as JSON
};

// clang-format off
const EdgeCase kEdgeCases[] = {
    {"Delimited", "delimited",
     {"--tag", "first:1:101", "--tag", "last:1:2416", "--tag", "group:0:216", "--tag", "coil:2:2499",
      "--tag", "short:3:4999", "--tag", "low:4:0:2", "--tag", "long:7:4999",
      "--write", "first=1", "--write", "last=1", "--write", "coil=1", "--write", "1:116=1",
      "--write", "short=65535", "--write", "low=0,65535", "--write", "long=-1"},
     R"({"coil":1,"first":1,"group":0,"last":1,"long":-1,"low":[0,65535],"short":65535})"},
    {"LengthPrefixed", "length-prefixed",
     {"--tag", "bits:0:2401:16", "--tag", "short:3:4999", "--tag", "long:8:4942:58",
      "--write", "bits=" + values(16, "1"), "--write", "short=-1", "--write", "long=" + values(58, "0x7FFFFFFF")},
     nullptr},
    // The length-prefixed frames carry a bit's address as it is: 117 and 201 are two bits,
    // and addresses that are no delimited bit codes are taken.
    {"LengthPrefixedBitAddresses", "length-prefixed",
     {"--tag", "a:1:117", "--tag", "b:1:201", "--tag", "z:0:0", "--tag", "run:1:115:4",
      "--write", "a=1", "--write", "b=0", "--write", "z=1", "--write", "run=0,1,1,0"},
     R"({"a":1,"b":0,"run":[0,1,1,0],"z":1})"},
};
// clang-format on

class ReachableEdges : public ::testing::TestWithParam<EdgeCase> {};

// Each write at the edge of its rule goes to the controller and the next cycle reads it back.
TEST_P(ReachableEdges, AreQueuedWrittenAndReadBack)
{
    const EdgeCase &c = GetParam();
    std::vector<std::string> arguments = {"--framing", c.framing, "--cycles", "2",
                                          "--gap",     "0",       "--json"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const HostResult result = runHost(arguments);
    ASSERT_EQ(result.exitStatus, 0) << result.err;

    const std::vector<QJsonObject> writes = result.eventsOf("write");
    for (const QJsonObject &write : writes)
        EXPECT_EQ(write.value(QLatin1String("route")).toString(), QLatin1String("queued"));
    EXPECT_EQ(number(result.summary(), "givenUpTotal"), 0);
    EXPECT_EQ(number(result.summary().value(QLatin1String("controller")).toObject(), "malformed"),
              0);
    const QJsonObject last = result.lastCycleValues();
    if (c.lastValues != nullptr) {
        EXPECT_EQ(last, parseJsonLine(c.lastValues)) << result.out;
        return;
    }
    EXPECT_EQ(last.value(QLatin1String("bits")).toArray().size(), 16) << result.out;
    for (const QJsonValue bit : last.value(QLatin1String("bits")).toArray())
        EXPECT_EQ(bit.toInt(), 1);
    EXPECT_EQ(last.value(QLatin1String("short")).toInt(), -1);
    const QJsonArray longs = last.value(QLatin1String("long")).toArray();
    ASSERT_EQ(longs.size(), 58);
    EXPECT_EQ(longs.last().toInt(), 0x7FFFFFFF);
}

INSTANTIATE_TEST_SUITE_P(BothVariants, ReachableEdges, ::testing::ValuesIn(kEdgeCases), CaseName());

// Without set-register-mode 2 a write only changes the image, so a type without a delimited
// write frame is taken.
TEST(ReachableEdges, ImageOnlyWriteOfType0)
{
    const HostResult result = runHost(
        {"--set-register-mode", "0", "--write", "0:101=1", "--tag", "a:6:1", "--once", "--json"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::vector<QJsonObject> writes = result.eventsOf("write");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value(QLatin1String("route")).toString(), QLatin1String("image-only"));
}

// A duplicate name is found in a file of many tags as in a small one, by its line.
TEST(TagFiles, DuplicateNameInALargeFileIsRefused)
{
    std::string contents = "# many tags\n";
    for (int i = 0; i < 100000; ++i)
        contents += "tag_" + std::to_string(i) + " 6 " + std::to_string(i % 5000) + "\n";
    contents += "tag_4711 3 7\n";
    const TemporaryFile file(contents);
    expectRefused(
        runHost({"--tags", file.path(), "--once"}),
        {file.path() + ":100002: name: 'tag_4711' is already the tag of " + file.path() + ":4713"});
}
} // namespace
