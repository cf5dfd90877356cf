// SPDX-License-Identifier: MIT
// One cyclic read of each wire variant through the loaded library, end to end.

#include "common/reply_generator.h"
#include "loaded_driver.h"

using ExchangeSmoke = DriverTest;

TEST_F(ExchangeSmoke, ACyclicReadLandsInTheImage)
{
    for (const std::int32_t framing : {0, 1}) {
        settings.info.framing = framing;
        settings.info.checkCode = 5;
        useSettings();
        TagRecord tag = hostTag(6, "500", 1);
        TagList tags;
        tags.append(&tag);
        ASSERT_EQ(driver.ReCreatReadVarList(&tags), 1);

        RequestFrame *request = driver.ComCommunication();
        ASSERT_NE(request, nullptr);
        const QByteArray reply = replyTo(*request, [=](std::int32_t) { return -2 - framing; });
        VarInfo *result = driver.DataCom(reply, reply.size());
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->spare, 1);
        EXPECT_EQ(result->address, 500);

        QByteArray value;
        EXPECT_EQ(driver.GetRegisterData(QString(), 6, QStringLiteral("500"), 0, value, 1), 1);
        const std::int32_t expected = -2 - framing;
        EXPECT_EQ(value, QByteArray(reinterpret_cast<const char *>(&expected), 4));
    }
}

// The record of a request that was served is reused for a later one: what the host kept of
// it, or wrote into it, must not show in the next request.
TEST_F(ExchangeSmoke, ARequestAfterAServedOneCarriesNothingOfIt)
{
    useSettings();
    TagRecord word = hostTag(6, "500", 1);
    TagRecord bit = hostTag(1, "7", 1);
    TagList tags;
    tags.append(&word);
    tags.append(&bit);
    ASSERT_EQ(driver.ReCreatReadVarList(&tags), 2);

    RequestFrame *first = driver.ComCommunication();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->frameLength, 10);
    const QByteArray kept = first->frame;
    const QByteArray keptBytes(kept.constData(), kept.size());
    first->reserved1 = 7;
    first->reserved3 = 9;
    const QByteArray reply = replyTo(*first, [](std::int32_t) { return 1; });
    ASSERT_EQ(driver.DataCom(reply, reply.size())->spare, 1);

    RequestFrame *second = driver.ComCommunication();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->frame.size(), 6);
    EXPECT_EQ(second->frameLength, 6);
    EXPECT_EQ(second->expectedReplyLength, 4);
    EXPECT_EQ(second->var.dataType, 1);
    EXPECT_EQ(second->var.address, 7);
    EXPECT_EQ(second->reserved1, 0);
    EXPECT_EQ(second->reserved3, 0);
    EXPECT_EQ(kept, keptBytes);
    EXPECT_NE(second->frame, kept);
}

// A frame the host kept stays as it was when the next request, of the same length, is built
// in the reused record.
TEST_F(ExchangeSmoke, AKeptFrameSurvivesTheNextFrameOfTheSameLength)
{
    for (const std::int32_t framing : {0, 1}) {
        settings.info.framing = framing;
        useSettings();
        TagRecord first = hostTag(6, "500", 1);
        TagRecord second = hostTag(6, "501", 1);
        TagList tags;
        tags.append(&first);
        tags.append(&second);
        ASSERT_EQ(driver.ReCreatReadVarList(&tags), 2);

        RequestFrame *request = driver.ComCommunication();
        ASSERT_NE(request, nullptr);
        const QByteArray kept = request->frame;
        const QByteArray keptBytes(kept.constData(), kept.size());
        const QByteArray reply = replyTo(*request, [](std::int32_t) { return 1; });
        ASSERT_EQ(driver.DataCom(reply, reply.size())->spare, 1);

        RequestFrame *next = driver.ComCommunication();
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->var.address, 501);
        ASSERT_EQ(next->frame.size(), kept.size());
        EXPECT_NE(next->frame, kept);
        EXPECT_EQ(kept, keptBytes);
        const QByteArray nextReply = replyTo(*next, [](std::int32_t) { return 1; });
        ASSERT_EQ(driver.DataCom(nextReply, nextReply.size())->spare, 1);
    }
}
