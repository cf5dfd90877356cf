// SPDX-License-Identifier: MIT
// Delimited read requests: the frames of each type group, the element each asks for and the
// reply it expects.

#include <climits>

#include "encoder_fixture.h"
#include "lists/request_queue.h"
#include "protocol/bit_number.h"
#include "protocol/delimited_read_encoder.h"
#include "protocol/queued_request.h"

namespace {
// This must differ from every count the cases expect, or a counter that was never written could
// not be told from one that was.
constexpr std::int32_t kReadUntouched = 77; // expectedReplies as leftoverCounters() leaves it

// The numbers are reply length, offset of the value and its size in bytes. In the bit reply DA 4B
// 01 DB, 4 bytes long, the value 01 is at offset 2.
constexpr ReplyShape kBitReply{4, 2, 1};
constexpr ReplyShape kShortWordReply{7, 2, 3};
constexpr ReplyShape kLongWordReply{9, 3, 4};
constexpr ReplyShape kNoReply{0, 0, 0};

struct ReadCase {
    const char *name;
    std::int32_t dataType;
    std::int32_t address;
    std::int32_t count;
    std::vector<std::string> frames;
    std::vector<std::int32_t> addresses; // the var address of each queued request
    std::int32_t expectedReplies;
    ReplyShape reply;
};

// Frames and addresses run in parallel, one entry for each queued request. expectedReplies is
// listed separately because it can differ from their number: a count of -3 queues nothing but is
// stored as -3.
std::vector<ReadCase> readCases()
{
    // In the first case address 1234 is bit number 209, or 00 D1, and the low byte of DA + 47 + 00
    // + D1 = 0x1F2 closes the frame. Address 5 gives -12, which is FF F4 in 16 bits. For address
    // 70000 the sum is 0x1DB, so the check byte equals the closing DB and both must appear.
    return {
        {"Type0BitNumber", 0, 1234, 1, {"DA 47 00 D1 F2 DB"}, {1234}, 1, kBitReply},
        {"Type1BitNumber", 1, 101, 1, {"DA 48 00 00 22 DB"}, {101}, 1, kBitReply},
        {"Type1SameBitNumberAsType0", 1, 1234, 1, {"DA 48 00 D1 F3 DB"}, {1234}, 1, kBitReply},
        {"Type2AddressAsIs", 2, 300, 1, {"DA 4B 01 2C 52 DB"}, {300}, 1, kBitReply},
        {"NegativeBitNumberInTwosComplement", 0, 5, 1, {"DA 47 FF F4 14 DB"}, {5}, 1, kBitReply},
        {"Type2SendsTheLow16Bits", 2, 0x12345, 1, {"DA 4B 23 45 8D DB"}, {0x12345}, 1, kBitReply},
        {"BitTypesIgnoreTheCount", 1, 116, 0, {"DA 48 00 0F 31 DB"}, {116}, 1, kBitReply},
        {"Type4OneFrameAnElement",
         4,
         100,
         2,
         {"DA 51 00 00 64 8F DB", "DA 51 00 00 65 90 DB"},
         {100, 101},
         2,
         kShortWordReply},
        {"Type3SendsTheLow24Bits",
         3,
         0x01234567,
         1,
         {"DA 51 23 45 67 FA DB"},
         {0x01234567},
         1,
         kShortWordReply},
        {"Type7", 7, 5, 1, {"DA 7E 01 00 00 00 00 05 5E DB"}, {5}, 1, kLongWordReply},
        {"DelimiterBytesInsideAreNotEscaped",
         6,
         70000,
         1,
         {"DA 7E 01 00 00 01 11 70 DB DB"},
         {70000},
         1,
         kLongWordReply},
        {"ElementAddressWrapsPastTheLargestInt",
         8,
         INT_MAX,
         2,
         {"DA 7E 01 00 7F FF FF FF D5 DB", "DA 7E 01 00 80 00 00 00 D9 DB"},
         {INT_MAX, INT_MIN},
         2,
         kLongWordReply},
        {"WordCountZeroQueuesNothing", 5, 10, 0, {}, {}, 0, kNoReply},
        {"NegativeWordCountQueuesNothing", 6, 10, -3, {}, {}, -3, kNoReply},
        {"Type9IsIgnored", 9, 10, 1, {}, {}, kReadUntouched, kNoReply},
        {"NegativeTypeIsIgnored", -1, 10, 1, {}, {}, kReadUntouched, kNoReply},
    };
}

// WithParamInterface adds just the parameter, since EncoderTest already is a test fixture;
// TestWithParam would bring in a second ::testing::Test base.
class DelimitedReadFrames : public EncoderTest, public ::testing::WithParamInterface<ReadCase> {};
} // namespace

TEST_P(DelimitedReadFrames, QueueTheFramesOfTheTypeGroup)
{
    const ReadCase &c = GetParam();
    // The counters are filled with old values first, so that a reset by the encoder can be seen.
    leftoverCounters();
    const VarInfo var = sampleVar(c.dataType, c.address, c.count);
    EXPECT_EQ(EncodeDelimitedRead(*driver, var), static_cast<int>(c.frames.size()));
    EXPECT_EQ(queuedFrames(), c.frames);
    EXPECT_EQ(queuedAddresses(), c.addresses);
    expectReplyShape(c.reply.expectedReplyLength, c.reply.valueOffset, c.reply.valueBytes);
    EXPECT_EQ(settings.expectedReplies, c.expectedReplies);
    // 66 is the old count and stays for ignored types. In the other cases it is reset to 0, even
    // when the element count queues nothing.
    EXPECT_EQ(settings.receivedReplies, c.expectedReplies == kReadUntouched ? 66 : 0);
}

INSTANTIATE_TEST_SUITE_P(Encoder, DelimitedReadFrames, ::testing::ValuesIn(readCases()),
                         CaseName());

TEST(BitNumber, TurnsTheDecimalBitAddressIntoALinearNumber)
{
    // The pairs fit (address / 100 - 1) * 16 + address % 100 - 1 with C++ division: 1234 gives 11
    // * 16 + 33 = 209, 5 gives -16 + 4 = -12, and -101 gives -32 - 2 = -34. 116 and 201 are
    // neighbours, 15 and 16, and 117 is 16 as well.
    const std::vector<std::pair<std::int32_t, std::int32_t>> cases = {
        {101, 0}, {116, 15}, {201, 16}, {1234, 209}, {117, 16}, {5, -12}, {-101, -34}};
    for (const auto &c : cases)
        EXPECT_EQ(bitNumber(c.first), c.second) << "address " << c.first;
}

using DelimitedReadTest = EncoderTest;

// Apart from the element's address, each request carries the whole descriptor.
TEST_F(DelimitedReadTest, EveryElementRequestCarriesTheDescriptor)
{
    const VarInfo var = sampleVar(4, 100, 3);
    EncodeDelimitedRead(*driver, var);
    // ASSERT ends the test here if the queue is shorter, before at(k) reads past its end.
    ASSERT_EQ(driver->requestQueue.size(), 3);
    for (int k = 0; k < 3; ++k) {
        VarInfo expected = var;
        expected.address = 100 + k;
        expectSameVar(driver->requestQueue.at(k)->var, expected);
    }
}

// The image holds 5000 elements of a word type, so no read asks for more.
TEST_F(DelimitedReadTest, AskForNoMoreElementsThanTheImageHolds)
{
    // 5001 is the first count above the limit and 100000 lies far beyond it; both must end at
    // 5000.
    for (const std::int32_t count : {5001, 100000}) {
        // Without this the second round would still find the requests of the first in the queue.
        clearQueue(driver->requestQueue);
        EncodeDelimitedRead(*driver, sampleVar(6, 0, count));
        EXPECT_EQ(driver->requestQueue.size(), 5000) << "count " << count;
        EXPECT_EQ(settings.expectedReplies, 5000) << "count " << count;
    }
}
