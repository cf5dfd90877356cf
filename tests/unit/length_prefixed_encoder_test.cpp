// SPDX-License-Identifier: MIT
// Length-prefixed requests: the frame bytes, the reply each asks for and the counters set.

#include "encoder_fixture.h"
#include "protocol/frame_checksum.h"
#include "protocol/length_prefixed_encoder.h"

namespace {
// The identifiers of the worked examples: hostId 1, frameCode 2, checkCode 3, station 4.
VarInfo lengthPrefixedVar(std::int32_t dataType, std::int32_t address, std::int32_t count,
                          const QByteArray &data = QByteArray())
{
    VarInfo var = sampleVar(dataType, address, count);
    var.hostId = 1;
    var.frameCode = 2;
    var.checkCode = 3;
    var.station = 4;
    var.param1 = 0;
    var.param2 = 0;
    var.data = data;
    return var;
}
} // namespace

using LengthPrefixedReadTest = EncoderTest;

TEST_F(LengthPrefixedReadTest, QueuesTheHeaderWithLengthByteAndChecksum)
{
    leftoverCounters();
    const VarInfo var = lengthPrefixedVar(3, 256, 2);
    EXPECT_EQ(EncodeLengthPrefixedRead(*driver, var), 1);
    EXPECT_EQ(queuedFrames(),
              (std::vector<std::string>{
                  "16 01 02 03 04 00 03 00 00 01 00 00 02 00 00 00 00 00 00 00 00 26"}));
    expectReplyShape(12, 1, 8);
    expectSameVar(driver->requestQueue.first()->var, var);
    EXPECT_EQ(settings.receivedReplies, 0);
    EXPECT_EQ(settings.expectedReplies, 1);
}

TEST_F(LengthPrefixedReadTest, CutsWideFieldsToTheirLowBits)
{
    VarInfo var = lengthPrefixedVar(0x12345, 0x12345678, 0x10002);
    var.hostId = 0x101;
    var.frameCode = -2;
    var.checkCode = 0x1FF;
    var.station = 0x1234;
    var.param1 = -2;
    var.param2 = 0x0A0B0C0D;
    EncodeLengthPrefixedRead(*driver, var);
    // The reply length follows the whole count: 0x10002 x 4 + 4.
    EXPECT_EQ(queuedFrames(),
              (std::vector<std::string>{
                  "16 01 FE FF 34 23 45 12 34 56 78 00 02 FF FF FF FE 0A 0B 0C 0D EF"}));
    expectReplyShape(0x10002 * 4 + 4, 1, 0x10002 * 4);
}

namespace {
struct ReplyLengthCase {
    const char *name;
    std::int32_t dataType;
    std::int32_t count;
    std::int32_t expectedReplyLength;
};
} // namespace

class LengthPrefixedReplyLength : public EncoderTest,
                                  public ::testing::WithParamInterface<ReplyLengthCase> {};

// Two value bytes per bit element, four per word element, and four bytes around them.
TEST_P(LengthPrefixedReplyLength, CountsTwoOrFourBytesAnElement)
{
    const ReplyLengthCase &c = GetParam();
    EncodeLengthPrefixedRead(*driver, lengthPrefixedVar(c.dataType, 0, c.count));
    expectReplyShape(c.expectedReplyLength, 1, c.expectedReplyLength - 4);
}

INSTANTIATE_TEST_SUITE_P(DataTypes, LengthPrefixedReplyLength,
                         ::testing::Values(ReplyLengthCase{"BitType", 0, 10, 24},
                                           ReplyLengthCase{"LastBitType", 2, 1, 6},
                                           ReplyLengthCase{"FirstWordType", 3, 1, 8},
                                           ReplyLengthCase{"LongWordType", 6, 10, 44},
                                           ReplyLengthCase{"CountZero", 6, 0, 4},
                                           ReplyLengthCase{"NegativeTypeCountsAsWord", -1, 1, 8},
                                           ReplyLengthCase{"UnknownTypeCountsAsWord", 9, 2, 12},
                                           ReplyLengthCase{"HugeCountWraps", 6, 0x7FFFFFFF, 0}),
                         CaseName());

using LengthPrefixedWriteTest = EncoderTest;

TEST_F(LengthPrefixedWriteTest, CarriesTheDataBetweenHeaderAndChecksum)
{
    const VarInfo var = lengthPrefixedVar(1, 101, 2, hexBytes("01 00"));
    EXPECT_EQ(EncodeLengthPrefixedWrite(*driver, var), 1);
    EXPECT_EQ(queuedFrames(),
              (std::vector<std::string>{
                  "18 01 02 03 04 00 01 00 00 00 65 00 02 00 00 00 00 00 00 00 00 01 00 8B"}));
    expectReplyShape(1, 0, 0);
    expectSameVar(driver->requestQueue.first()->var, var);
}

TEST_F(LengthPrefixedWriteTest, WithoutDataIsAsLongAsARead)
{
    EncodeLengthPrefixedWrite(*driver, lengthPrefixedVar(6, 0, 0));
    ASSERT_EQ(driver->requestQueue.size(), 1);
    EXPECT_EQ(driver->requestQueue.first()->frame.size(), 22);
    EXPECT_EQ(driver->requestQueue.first()->frame.at(0), '\x16');
}

// A previous variable's counters (say, a multi-frame read given up half way) must not make
// the write's single good reply look incomplete.
TEST_F(LengthPrefixedWriteTest, SetsUpTheCountersForItsOneReply)
{
    leftoverCounters();
    EncodeLengthPrefixedWrite(*driver, lengthPrefixedVar(6, 0, 2, hexBytes("01 00 00 00")));
    EXPECT_EQ(settings.receivedReplies, 0);
    EXPECT_EQ(settings.expectedReplies, 1);
}

TEST_F(LengthPrefixedWriteTest, FillsTheLongestFrameItsLengthByteCanSay)
{
    const QByteArray data(233, '\x01');
    EXPECT_EQ(EncodeLengthPrefixedWrite(*driver, lengthPrefixedVar(1, 0, 233, data)), 1);
    ASSERT_EQ(driver->requestQueue.size(), 1);
    const RequestFrame &request = *driver->requestQueue.first();
    EXPECT_EQ(request.frame.size(), 255);
    EXPECT_EQ(request.frameLength, 255);
    EXPECT_EQ(request.frame.at(0), '\xFF');
    EXPECT_EQ(request.frame.mid(21, 233), data);
    EXPECT_EQ(static_cast<std::uint8_t>(request.frame.at(254)),
              FrameChecksum(request.frame, 254) & 0xFF);
}

// Its length byte would wrap, and a controller that frames by that byte would take the
// rest of the data for further requests.
TEST_F(LengthPrefixedWriteTest, RefusesAFrameLongerThanItsLengthByteCanSay)
{
    leftoverCounters();
    EXPECT_EQ(EncodeLengthPrefixedWrite(*driver, lengthPrefixedVar(1, 0, 234, QByteArray(234, 1))),
              0);
    EXPECT_TRUE(driver->requestQueue.isEmpty());
    EXPECT_EQ(driver->bitImage[1][0], 0);
    EXPECT_EQ(settings.expectedReplies, 77);
    EXPECT_EQ(settings.receivedReplies, 66);
}

TEST_F(LengthPrefixedWriteTest, UpdatesTheImageWhateverTheLastExchangeDid)
{
    for (const bool lastFailed : {false, true}) {
        driver->lastFailed = lastFailed;
        const std::int32_t address = lastFailed ? 20 : 10;
        EncodeLengthPrefixedWrite(*driver,
                                  lengthPrefixedVar(6, address, 2, hexBytes("01 02 00 00")));
        EXPECT_EQ(driver->wordImage[3][address], 513) << "lastFailed " << lastFailed;
    }
}
