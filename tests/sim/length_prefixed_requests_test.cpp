// SPDX-License-Identifier: MIT
// The length-prefixed variant as a host meets it: a read of count elements answered with
// count * w + 4 bytes and each value in its slot, writes in the host's byte form read back,
// registers per station and data type, frames cut by the length byte, malformed ones dropped.

#include <algorithm>

#include <gtest/gtest.h>

#include "tests/sim/sim_wire.h"

namespace {
struct WriteThenRead {
    int dataType;
    std::uint32_t address;
    const char *data; // the host's byte form: a byte per bit, four per word, LSB first
    int count;        // elements read back from address
    const char *reply;
};

const WriteThenRead kWriteThenRead[] = {
    {0, 101, "01 00 01", 3, "0A 01 00 00 00 01 00 04 00 10"},
    {1, 5, "01", 2, "08 01 00 00 00 04 01 0E"},
    {2, 0, "00 01", 2, "08 00 00 01 00 04 02 0F"},
    {2, 9, "02", 1, "06 00 00 04 02 0C"}, // only 1 sets a bit
    {3, 256, "56 34 12 00", 1, "08 12 34 56 00 04 03 AB"},
    {4, 10, "FE FF FF FF", 1, "08 FF FF FE 00 04 04 0C"}, // -2 in 24 bits
    {5, 10, "EF CD AB 01", 1, "08 AB CD EF 00 04 05 78"}, // the low 24 bits of 32
    {6, 1000, "78 56 34 12 FE FF FF FF", 2, "0C 12 34 56 78 FF FF FF FE 04 06 25"},
    {7, 0xFFFFFFFF, "90 EE FE FF", 1, "08 FF FE EE 90 04 07 8E"}, // -70000
    {8, 3, "01 00 00 00", 1, "08 00 00 00 01 04 08 15"},
    {6, 3, "", 0, "04 04 06 0E"}, // a 22-byte frame is a read; count 0 gives 4 bytes
};

std::ostream &operator<<(std::ostream &out, const WriteThenRead &c)
{
    return out << "type " << c.dataType << " address " << c.address << " data '" << c.data
               << "' count " << c.count;
}

class LengthPrefixedWriteThenRead : public ::testing::TestWithParam<WriteThenRead> {};
} // namespace

TEST_P(LengthPrefixedWriteThenRead, ReplyHasTheExactLengthAndSlots)
{
    const WriteThenRead &c = GetParam();
    SimController controller{lengthPrefixedOptions()};
    if (*c.data != '\0') {
        EXPECT_EQ(repliesTo(controller, lengthPrefixedFrame(4, c.dataType, c.address, 2, c.data)),
                  std::vector<std::string>{"06"});
    }
    const auto replies =
        repliesTo(controller, lengthPrefixedFrame(4, c.dataType, c.address, c.count));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0], c.reply);
    EXPECT_EQ(bytesOf(replies[0]).size(),
              static_cast<std::size_t>(c.count) * (c.dataType <= 2 ? 2u : 4u) + 4u);
}

INSTANTIATE_TEST_SUITE_P(DataTypes, LengthPrefixedWriteThenRead,
                         ::testing::ValuesIn(kWriteThenRead));

TEST(LengthPrefixedRequests, FramesAsTheDriverBuildsThemAreServed)
{
    SimController controller{lengthPrefixedOptions()};
    // Type 3, station 4, address 256, count 2.
    EXPECT_EQ(
        repliesTo(controller, "16 01 02 03 04 00 03 00 00 01 00 00 02 00 00 00 00 00 00 00 00 26"),
        std::vector<std::string>{"0C 00 00 00 00 00 00 00 00 04 03 13"});
    // Type 1, station 4, address 101, count 2, data 01 00.
    EXPECT_EQ(repliesTo(controller, "18 01 02 03 04 00 01 00 00 00 65 00 02 00 00 00 00 00 00 "
                                    "00 00 01 00 8B"),
              std::vector<std::string>{"06"});
    EXPECT_EQ(repliesTo(controller, lengthPrefixedFrame(4, 1, 101, 2)),
              std::vector<std::string>{"08 01 00 00 00 04 01 0E"});
}

TEST(LengthPrefixedRequests, RegistersAreKeptPerStationAndDataType)
{
    SimController controller{lengthPrefixedOptions()};
    repliesTo(controller, lengthPrefixedFrame(1, 6, 10, 2, "05 00 00 00"));
    repliesTo(controller, lengthPrefixedFrame(2, 6, 10, 2, "07 00 00 00"));

    EXPECT_EQ(repliesTo(controller, lengthPrefixedFrame(1, 6, 10, 1)),
              std::vector<std::string>{"08 00 00 00 05 01 06 14"});
    EXPECT_EQ(repliesTo(controller, lengthPrefixedFrame(2, 6, 10, 1)),
              std::vector<std::string>{"08 00 00 00 07 02 06 17"});
    EXPECT_EQ(repliesTo(controller, lengthPrefixedFrame(3, 6, 10, 1)),
              std::vector<std::string>{"08 00 00 00 00 03 06 11"});
    EXPECT_EQ(repliesTo(controller, lengthPrefixedFrame(1, 7, 10, 1)),
              std::vector<std::string>{"08 00 00 00 00 01 07 10"});
}

TEST(LengthPrefixedRequests, FramesAreCutByLengthInAnyChunking)
{
    // The address DA DB DA DB holds both delimiter bytes.
    Bytes stream = lengthPrefixedFrame(9, 6, 0xDADBDADB, 2, "44 33 22 11");
    for (const Bytes &more :
         {lengthPrefixedFrame(9, 6, 0xDADBDADB, 1), lengthPrefixedFrame(9, 0, 0, 1)})
        stream.insert(stream.end(), more.begin(), more.end());
    const std::vector<std::string> expected = {"06", "08 11 22 33 44 09 06 C1",
                                               "06 00 00 09 00 0F"};

    for (std::size_t chunk : {std::size_t{1}, std::size_t{21}, std::size_t{23}, stream.size()}) {
        SCOPED_TRACE(chunk);
        SimController controller{lengthPrefixedOptions()};
        std::vector<std::string> replies;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            const auto last = std::min(stream.size(), at + chunk);
            for (const std::string &reply :
                 repliesTo(controller, Bytes(stream.begin() + static_cast<std::ptrdiff_t>(at),
                                             stream.begin() + static_cast<std::ptrdiff_t>(last))))
                replies.push_back(reply);
        }
        EXPECT_EQ(replies, expected);
    }
}

namespace {
struct LengthPrefixedJunkCase {
    const char *what;
    Bytes bytes;
};

Bytes withBadChecksum(Bytes frame)
{
    frame.back() = static_cast<std::uint8_t>(frame.back() + 1);
    return frame;
}

std::ostream &operator<<(std::ostream &out, const LengthPrefixedJunkCase &junk)
{
    return out << junk.what << ": " << hexOf(junk.bytes);
}

class LengthPrefixedJunk : public ::testing::TestWithParam<LengthPrefixedJunkCase> {};
} // namespace

TEST_P(LengthPrefixedJunk, IsCountedOnceUnansweredAndTheNextFrameIsServed)
{
    SimController controller{lengthPrefixedOptions()};
    Bytes stream = GetParam().bytes;
    const Bytes good = lengthPrefixedFrame(5, 2, 300, 1);
    stream.insert(stream.end(), good.begin(), good.end());

    EXPECT_EQ(repliesTo(controller, stream), std::vector<std::string>{"06 00 00 05 02 0D"});
    EXPECT_EQ(controller.counters().malformed, 1u);
    EXPECT_EQ(controller.counters().requests, 1u);
    EXPECT_EQ(controller.counters().writes, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LengthPrefixedJunk,
    ::testing::Values(LengthPrefixedJunkCase{"bad checksum", withBadChecksum(lengthPrefixedFrame(5, 6, 1, 1))},
                      LengthPrefixedJunkCase{"length below a header", bytesOf("15 00 01 02 03")},
                      LengthPrefixedJunkCase{"data type 9", lengthPrefixedFrame(5, 9, 1, 1)},
                      LengthPrefixedJunkCase{"data type 256", lengthPrefixedFrame(5, 0x100, 1, 1)},
                      LengthPrefixedJunkCase{"word write of two bytes", lengthPrefixedFrame(5, 3, 1, 1, "34 12")}),
    [](const ::testing::TestParamInfo<LengthPrefixedJunkCase> &p) { return caseName(p.param.what); });
