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
        ASSERT_EQ(driver.reCreatReadVarList(&tags), 1);

        RequestFrame *request = driver.comCommunication();
        ASSERT_NE(request, nullptr);
        const QByteArray reply = replyTo(*request, [=](std::int32_t) { return -2 - framing; });
        VarInfo *result = driver.dataCom(reply, reply.size());
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->spare, 1);
        EXPECT_EQ(result->address, 500);

        QByteArray value;
        EXPECT_EQ(driver.getRegisterData(QString(), 6, QStringLiteral("500"), 0, value, 1), 1);
        const std::int32_t expected = -2 - framing;
        EXPECT_EQ(value, QByteArray(reinterpret_cast<const char *>(&expected), 4));
    }
}
