// SPDX-License-Identifier: MIT
// The host callback is called after the driver has released its locks, on the exchange
// thread, before ComCommunication or DataCom returns. So a callback may call every export
// but those two: queue the next once-read, a write, a rebuild, use the image. Were it
// called with a lock held, the first such call would deadlock the exchange thread; the time
// limit turns that into a failure.

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "exchange_fixture.h"
#include "time_limit.h"

namespace {
constexpr std::chrono::seconds kLimit{20};
} // namespace

class CallbackDelivery : public ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        current = this;
        driver.RegistCallBackFuncIntf(&onReport, 0);
    }
    void TearDown() override { current = nullptr; }

    // What the callback does after recording a call, besides recording it.
    std::function<void(const CallbackCall &)> whenReported;
    std::vector<std::thread::id> reportThreads;
    std::vector<CallbackCall> secondCalls;
    bool insideExport = false;
    int reportsInsideExport = 0;

    static CallbackDelivery *current;

    static void JETTER_CALL onReport(std::int32_t tag, std::int32_t hostId, std::int32_t hostSubId,
                                     std::int32_t status)
    {
        const CallbackCall call{tag, hostId, hostSubId, status};
        calls().push_back(call);
        current->reportThreads.push_back(std::this_thread::get_id());
        if (current->insideExport)
            ++current->reportsInsideExport;
        if (current->whenReported)
            current->whenReported(call);
    }

    static void JETTER_CALL onReportAgain(std::int32_t tag, std::int32_t hostId,
                                          std::int32_t hostSubId, std::int32_t status)
    {
        current->secondCalls.push_back({tag, hostId, hostSubId, status});
    }

    // One exchange answered well, the export calls marked, so that the callback can tell
    // that it runs before the export returns.
    void answerWell()
    {
        insideExport = true;
        RequestFrame *request = driver.ComCommunication();
        ASSERT_NE(request, nullptr);
        const QByteArray reply = goodReply(*request);
        driver.DataCom(reply, static_cast<std::int32_t>(reply.size()));
        insideExport = false;
    }
};

CallbackDelivery *CallbackDelivery::current = nullptr;

TEST_F(CallbackDelivery, MayCallEveryExportButTheExchangePair)
{
    runWithinTimeLimit(kLimit, [this] {
        addOnceRead(readVar(1));
        TagRecord tag = hostTag(6, "200", 1);
        TagList tags;
        tags << &tag;
        whenReported = [&](const CallbackCall &call) {
            if (call.hostId != 1)
                return;
            VarInfo next = readVar(2);
            EXPECT_EQ(driver.AddListOnceReadVar(&next, 0), 1) << "the finished read has left";
            VarInfo write = writeVar(3, 6, 300, 77);
            EXPECT_EQ(driver.AddListWriteVar(&write, 0), 1);
            EXPECT_EQ(driver.ReCreatReadVarList(&tags), 1);
            VarInfo cyclic = readVar(4);
            EXPECT_EQ(driver.AddListReadVar(&cyclic), 2);
            QByteArray values;
            EXPECT_EQ(driver.GetRegisterData(QString(), 6, QStringLiteral("100"), 0, values, 1), 1);
            EXPECT_EQ(values, bytes({0xBF, 0x02, 0, 0})) << "the value just read, 703";
            EXPECT_EQ(driver.SetRegisterData(QString(), 6, QStringLiteral("400"), 0,
                                             bytes({5, 0, 0, 0}), 2, 0, 0),
                      1);
            driver.SetComInfo(&settings.info);
            driver.RegistCallBackFuncIntf(&onReport, 0);
            QString text = QStringLiteral("12");
            EXPECT_EQ(driver.PLCAddressChangeIntef(0, text), 12);
            EXPECT_EQ(driver.QueryFinishFlag(), 1);
            driver.FlashLocalRegister(1, 2, 3);
        };

        answerWell();
        ASSERT_EQ(calls(), (std::vector<CallbackCall>{{kCallbackTag, 1, 1001, 1}}));
        EXPECT_EQ(reportThreads, std::vector<std::thread::id>{std::this_thread::get_id()});
        EXPECT_EQ(reportsInsideExport, 1) << "reported before DataCom returned";
        EXPECT_EQ(imageValue(6, 400), 5);

        // What the callback queued is served: the write first, then the once-read, then
        // the rebuilt cyclic list.
        EXPECT_EQ(sendOrder(3), (std::vector<std::int32_t>{3, 2, 0}));
        EXPECT_EQ(calls().back(), (CallbackCall{kCallbackTag, 2, 1002, 1}));
        EXPECT_EQ(imageValue(6, 300), 77);
    });
}

// After a give-up the failed once-read and the purged ones are reported in list order. Each
// report goes to the function registered when it is delivered, with the callbackTag that was
// in force when its once-read ended.
TEST_F(CallbackDelivery, ReportsGoToTheCallbackRegisteredWhenDeliveredWithTheTagOfTheirEnd)
{
    runWithinTimeLimit(kLimit, [this] {
        settings.info.retryLimit = 0;
        addOnceReads({1, 2, 3});
        whenReported = [&](const CallbackCall &call) {
            if (call.hostId != 1)
                return;
            settings.info.callbackTag = 99;
            driver.RegistCallBackFuncIntf(&onReportAgain, 0);
        };

        ASSERT_TRUE(noReply().sent);
        EXPECT_EQ(calls(), (std::vector<CallbackCall>{{kCallbackTag, 1, 1001, 2}}));
        EXPECT_EQ(secondCalls, (std::vector<CallbackCall>{{kCallbackTag, 2, 1002, 2},
                                                          {kCallbackTag, 3, 1003, 2}}));

        addOnceReads({4});
        ASSERT_TRUE(exchange().sent);
        EXPECT_EQ(secondCalls.back(), (CallbackCall{99, 4, 1004, 1}));

        // With no function registered when they are delivered, reports go nowhere.
        driver.RegistCallBackFuncIntf(nullptr, 0);
        addOnceReads({5});
        ASSERT_TRUE(exchange().sent);
        EXPECT_EQ(secondCalls.size(), 3u);
        EXPECT_EQ(calls().size(), 1u);
    });
}

// A once-read that gives no request is dropped by ComCommunication and reported from there,
// also after the lock.
TEST_F(CallbackDelivery, UnencodableOnceReadIsReportedFromComCommunication)
{
    runWithinTimeLimit(kLimit, [this] {
        addOnceRead(readVar(1, 9));
        addOnceRead(readVar(2));
        whenReported = [&](const CallbackCall &call) {
            if (call.hostId != 1)
                return;
            VarInfo write = writeVar(3);
            EXPECT_EQ(driver.AddListWriteVar(&write, 0), 1);
        };

        insideExport = true;
        EXPECT_EQ(driver.ComCommunication(), nullptr) << "the dropped entry sends nothing";
        insideExport = false;
        EXPECT_EQ(calls(), (std::vector<CallbackCall>{{kCallbackTag, 1, 1001, 2}}));
        EXPECT_EQ(reportsInsideExport, 1);
        EXPECT_EQ(sendOrder(2), (std::vector<std::int32_t>{3, 2}));
    });
}
