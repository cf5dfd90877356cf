// SPDX-License-Identifier: MIT
// Delimited write requests: the frames of each type, the value bytes each carries, the
// replies counted and when the image takes the written values.

#include <climits>

#include "encoder_fixture.h"
#include "lists/request_queue.h"
#include "protocol/delimited_write_encoder.h"

namespace {
constexpr std::int32_t kWriteUntouched = 77; // expectedReplies as leftoverCounters() leaves it

struct WriteCase {
    const char *name;
    std::int32_t dataType;
    std::int32_t address;
    std::int32_t count;
    const char *data;
    std::vector<std::string> frames;
    std::int32_t expectedReplies;
};

std::vector<WriteCase> writeCases()
{
    return {
        {"Type1On", 1, 102, 1, "01", {"DA 49 00 01 24 DB"}, 1},
        {"Type2Off", 2, 10, 1, "00", {"DA 4D 00 0A 31 DB"}, 1},
        {"Type2On", 2, 10, 1, "01", {"DA 4C 00 0A 30 DB"}, 1},
        {"OnlyOneMeansOn", 2, 10, 1, "02", {"DA 4D 00 0A 31 DB"}, 1},
        {"NoDataMeansOff", 2, 10, 1, "", {"DA 4D 00 0A 31 DB"}, 1},
        {"Type1OneFrameAnElement",
         1,
         101,
         3,
         "01 00 01",
         {"DA 49 00 00 23 DB", "DA 4A 00 01 25 DB", "DA 49 00 02 25 DB"},
         3},
        {"ElementsPastTheDataAreOff",
         2,
         10,
         3,
         "01",
         {"DA 4C 00 0A 30 DB", "DA 4D 00 0B 32 DB", "DA 4D 00 0C 33 DB"},
         3},
        {"BitCountZeroQueuesNothing", 1, 10, 0, "01", {}, 0},
        {"Type3", 3, 200, 1, "34 12", {"DA 52 00 00 C8 00 12 34 3A DB"}, 1},
        {"Type3CountsFrames",
         3,
         200,
         2,
         "34 12 78 56",
         {"DA 52 00 00 C8 00 12 34 3A DB", "DA 52 00 00 C9 00 56 78 C3 DB"},
         2},
        {"Type3CountZeroStillSendsOne", 3, 10, 0, "01 02", {"DA 52 00 00 0A 00 02 01 39 DB"}, 1},
        {"Type3ValuePastTheDataIsZero", 3, 10, 1, "", {"DA 52 00 00 0A 00 00 00 36 DB"}, 1},
        {"Type4OddCountSendsOneValue",
         4,
         10,
         3,
         "01 02 03 04",
         {"DA 52 00 00 0A 00 02 01 39 DB"},
         1},
        // Value k is the low half of the host's four-byte value k.
        {"Type4TakesTheLowHalfOfEachValue",
         4,
         10,
         4,
         "01 02 03 04 05 06 07 08",
         {"DA 52 00 00 0A 00 02 01 39 DB", "DA 52 00 00 0B 00 06 05 42 DB"},
         2},
        {"Type6", 6, 7, 2, "78 56 34 12", {"DA 7F 01 00 00 00 00 07 0A 12 34 56 78 61 DB"}, 1},
        {"Type7TwoValues",
         7,
         7,
         4,
         "01 02 03 04 05 06 07 08",
         {"DA 7F 01 00 00 00 00 07 0B 04 03 02 01 61 DB",
          "DA 7F 01 00 00 00 00 08 0B 08 07 06 05 62 DB"},
         2},
        {"Type6ValuePastTheDataIsZero",
         6,
         7,
         4,
         "78 56 34 12",
         {"DA 7F 01 00 00 00 00 07 0A 12 34 56 78 61 DB",
          "DA 7F 01 00 00 00 00 08 0A 00 00 00 00 62 DB"},
         2},
        {"Type6CountZeroStillSendsOne",
         6,
         7,
         0,
         "",
         {"DA 7F 01 00 00 00 00 07 0A 00 00 00 00 61 DB"},
         1},
        {"Type0HasNoWrite", 0, 10, 1, "01", {}, kWriteUntouched},
        {"Type8HasNoWrite", 8, 10, 2, "01 00 00 00", {}, kWriteUntouched},
        {"Type9IsIgnored", 9, 10, 2, "01 00 00 00", {}, kWriteUntouched},
        {"NegativeTypeIsIgnored", -1, 10, 2, "01 00 00 00", {}, kWriteUntouched},
    };
}

class DelimitedWriteFrames : public EncoderTest, public ::testing::WithParamInterface<WriteCase> {};
} // namespace

TEST_P(DelimitedWriteFrames, QueueTheFramesOfTheType)
{
    const WriteCase &c = GetParam();
    leftoverCounters();
    VarInfo var = sampleVar(c.dataType, c.address, c.count);
    var.data = hexBytes(c.data);
    EXPECT_EQ(EncodeDelimitedWrite(*driver, var), static_cast<int>(c.frames.size()));
    EXPECT_EQ(queuedFrames(), c.frames);
    expectReplyShape(4, 0, 0);
    for (const RequestFrame *request : driver->requestQueue)
        expectSameVar(request->var, var); // the descriptor's own address in every frame
    EXPECT_EQ(settings.expectedReplies, c.expectedReplies);
    EXPECT_EQ(settings.receivedReplies, c.expectedReplies == kWriteUntouched ? 66 : 0);
}

INSTANTIATE_TEST_SUITE_P(Encoder, DelimitedWriteFrames, ::testing::ValuesIn(writeCases()),
                         CaseName());

using DelimitedWriteTest = EncoderTest;

// The image shows a written value before the controller answers, unless the last exchange
// failed: then SetRegisterData has already written it.
TEST_F(DelimitedWriteTest, UpdatesTheImageOnlyWhileTheLastExchangeWentWell)
{
    VarInfo var = sampleVar(6, 10, 2);
    var.data = hexBytes("01 02 00 00");
    driver->lastFailed = true;
    EncodeDelimitedWrite(*driver, var);
    EXPECT_EQ(driver->requestQueue.size(), 1);
    EXPECT_EQ(driver->wordImage[3][10], 0);

    driver->lastFailed = false;
    EncodeDelimitedWrite(*driver, var);
    EXPECT_EQ(driver->wordImage[3][10], 513);
}

TEST_F(DelimitedWriteTest, TypesWithoutAWriteStillUpdateTheImage)
{
    VarInfo bit = sampleVar(0, 10, 1);
    bit.data = hexBytes("01");
    VarInfo word = sampleVar(8, 10, 2);
    word.data = hexBytes("FE FF FF FF");
    EXPECT_EQ(EncodeDelimitedWrite(*driver, bit), 0);
    EXPECT_EQ(EncodeDelimitedWrite(*driver, word), 0);
    EXPECT_TRUE(driver->requestQueue.isEmpty());
    EXPECT_EQ(driver->bitImage[0][10], 1);
    EXPECT_EQ(driver->wordImage[5][10], -2);
}

// No descriptor makes one call queue more frames than the image has elements.
TEST_F(DelimitedWriteTest, SendsNoMoreFramesThanTheImageHasElements)
{
    const std::vector<std::pair<VarInfo, int>> cases = {
        {sampleVar(1, 0, 2501), 2500},   {sampleVar(2, 0, 100000), 2500},
        {sampleVar(3, 0, 5001), 5000},   {sampleVar(5, 0, 200000), 5000},
        {sampleVar(7, 0, 200000), 5000},
    };
    for (const auto &c : cases) {
        clearQueue(driver->requestQueue);
        EXPECT_EQ(EncodeDelimitedWrite(*driver, c.first), c.second) << "type " << c.first.dataType;
        EXPECT_EQ(driver->requestQueue.size(), c.second);
        EXPECT_EQ(settings.expectedReplies, c.second);
    }
}

TEST_F(DelimitedWriteTest, ElementAddressWrapsPastTheLargestInt)
{
    VarInfo var = sampleVar(7, INT_MAX, 4);
    var.data.clear();
    EncodeDelimitedWrite(*driver, var);
    EXPECT_EQ(queuedFrames(),
              (std::vector<std::string>{"DA 7F 01 00 7F FF FF FF 0B 00 00 00 00 D6 DB",
                                        "DA 7F 01 00 80 00 00 00 0B 00 00 00 00 DA DB"}));
}
