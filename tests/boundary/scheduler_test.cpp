// SPDX-License-Identifier: MIT
// Which variable ComCommunication hands out next: writes first, but never more than five in
// a row, once-reads likewise, and a cyclic read between the rounds; an entry that gives no
// frame is finished at once instead of holding back the list behind it.

#include <vector>

#include "exchange_fixture.h"

namespace {
std::vector<std::int32_t> ids(std::initializer_list<std::int32_t> values)
{
    return values;
}

bool isDelimited(const RequestFrame &request)
{
    return !request.frame.isEmpty() && static_cast<std::uint8_t>(request.frame.front()) == 0xDA &&
           static_cast<std::uint8_t>(request.frame.back()) == 0xDB;
}

// A length-prefixed frame starts with its own length.
bool isLengthPrefixed(const RequestFrame &request)
{
    return request.frame.size() >= 22 &&
           static_cast<std::uint8_t>(request.frame.front()) == request.frame.size();
}
} // namespace

using Scheduler = ExchangeTest;

TEST_F(Scheduler, BusyListsTakeTurnsFiveWritesFiveOnceReadsOneCyclicRead)
{
    addWrites({101, 102, 103, 104, 105, 106, 107});
    addOnceReads({201, 202, 203, 204, 205, 206, 207});
    addCyclics({301, 302, 303});

    EXPECT_EQ(sendOrder(20), ids({101, 102, 103, 104, 105, 201, 202, 203, 204, 205,
                                  301, 106, 107, 206, 207, 302, 303, 301, 302, 303}));
}

TEST_F(Scheduler, AfterFiveWritesAloneOneIdleCallEndsTheRound)
{
    // Written with another check code, so that DataCom leaves cycleDone alone and only
    // the idle call can set it.
    for (std::int32_t id = 101; id <= 107; ++id) {
        VarInfo write = writeVar(id);
        write.checkCode = kOtherCheckCode;
        addWrite(write);
    }

    EXPECT_EQ(sendOrder(5), ids({101, 102, 103, 104, 105}));
    EXPECT_EQ(settings.info.cycleDone, 0);
    EXPECT_EQ(driver.ComCommunication(), nullptr);
    EXPECT_EQ(settings.info.cycleDone, 1);
    EXPECT_EQ(writeListSize(), 2);
    EXPECT_EQ(sendOrder(3), ids({106, 107, kNothingSent}));
}

TEST_F(Scheduler, NothingToDoReturnsNullAndSetsCycleDone)
{
    EXPECT_EQ(driver.ComCommunication(), nullptr);
    EXPECT_EQ(settings.info.cycleDone, 1);
    EXPECT_EQ(settings.info.expectedReplies, 0);
    EXPECT_EQ(settings.info.receivedReplies, 0);
}

TEST_F(Scheduler, StreaksCountVariablesNotCallsOrFrames)
{
    VarInfo threeFrames = writeVar(101);
    threeFrames.count = 6;
    threeFrames.data = QByteArray(12, '\x11');
    addWrite(threeFrames);
    addWrites({102, 103, 104, 105, 106});
    addOnceReads({201});

    std::vector<std::int32_t> order;
    for (int i = 0; i < 10; ++i) {
        RequestFrame *request = driver.ComCommunication();
        if (request == nullptr) {
            order.push_back(kNothingSent);
            continue;
        }
        const QByteArray frame = request->frame;
        const ComInfo before = settings.info;
        for (int repeat = 0; repeat < 3; ++repeat) {
            EXPECT_EQ(driver.ComCommunication(), request);
            EXPECT_EQ(request->frame, frame);
        }
        EXPECT_EQ(settings.info.expectedReplies, before.expectedReplies);
        EXPECT_EQ(settings.info.receivedReplies, before.receivedReplies);
        EXPECT_EQ(settings.info.cycleDone, before.cycleDone);
        order.push_back(request->var.hostId);
        const QByteArray reply = goodReply(*request);
        driver.DataCom(reply, static_cast<std::int32_t>(reply.size()));
    }
    EXPECT_EQ(order, ids({101, 101, 101, 102, 103, 104, 105, 201, kNothingSent, 106}));
}

TEST_F(Scheduler, FramingChosenAfreshForEveryVariableNotForQueuedRequests)
{
    addCyclic(readVar(301, 6, 500, 2));
    addCyclic(readVar(302, 6, 600, 1));

    RequestFrame *first = driver.ComCommunication();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(isDelimited(*first));
    settings.info.framing = 1;
    EXPECT_EQ(driver.ComCommunication(), first);
    EXPECT_TRUE(isDelimited(*first));

    EXPECT_EQ(exchange().code(), 1);
    const Exchange frame2 = exchange();
    EXPECT_EQ(frame2.request.var.hostId, 301);
    EXPECT_TRUE(isDelimited(frame2.request)) << "the second frame was queued before the switch";

    const Exchange next = exchange();
    EXPECT_EQ(next.request.var.hostId, 302);
    EXPECT_TRUE(isLengthPrefixed(next.request));

    addWrite(writeVar(101));
    const Exchange write = exchange();
    EXPECT_EQ(write.request.var.hostId, 101);
    EXPECT_TRUE(isLengthPrefixed(write.request));
    EXPECT_EQ(write.request.frame.size(), 26);

    settings.info.framing = 0;
    const Exchange back = exchange();
    EXPECT_EQ(back.request.var.hostId, 301);
    EXPECT_TRUE(isDelimited(back.request));
}

using SchedulerWithoutSettings = DriverTest;

TEST_F(SchedulerWithoutSettings, HandsOutNothingAndKeepsTheLists)
{
    VarInfo write = sampleVar(6, 100, 2);
    ASSERT_EQ(driver.AddListWriteVar(&write, 1), 1);

    EXPECT_EQ(driver.ComCommunication(), nullptr);
    EXPECT_EQ(driver.ComCommunication(), nullptr);
    EXPECT_EQ(driver.AddListWriteVar(nullptr, 0), 1);

    useSettings();
    RequestFrame *request = driver.ComCommunication();
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->var.hostId, write.hostId);
}

// An entry the selected encoder cannot turn into a frame, placed ahead of a good entry of
// the same list.
namespace {
struct UnencodableCase {
    const char *name;
    List list;
    std::int32_t framing;
    VarInfo entry;
};
} // namespace

namespace {
VarInfo withCount(VarInfo var, std::int32_t count)
{
    var.count = count;
    return var;
}

VarInfo withData(VarInfo var, int size)
{
    var.data = QByteArray(size, '\x01');
    return var;
}

VarInfo withCheckCode(VarInfo var, std::int32_t checkCode)
{
    var.checkCode = checkCode;
    return var;
}
} // namespace

class NoStall : public ExchangeTest, public ::testing::WithParamInterface<UnencodableCase> {};

TEST_P(NoStall, UnencodableEntryIsFinishedAndTheNextOneServed)
{
    const UnencodableCase &c = GetParam();
    settings.info.framing = c.framing;
    const bool isWrite = c.list == List::write;
    addTo(c.list, c.entry);
    addTo(c.list, isWrite ? writeVar(2) : readVar(2));

    EXPECT_EQ(driver.ComCommunication(), nullptr);
    EXPECT_EQ(settings.info.cycleDone, 0) << "the idle rule must not run";
    const VarInfo *result = driver.DataCom(QByteArray(), 0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->hostId, 0) << "resultVar must be left alone";

    const bool reported = c.list == List::onceRead && c.entry.checkCode == kCheckCode;
    const std::vector<CallbackCall> expected =
        reported ? std::vector<CallbackCall>{{kCallbackTag, 1, 1001, 2}}
                 : std::vector<CallbackCall>{};
    EXPECT_EQ(calls(), expected);

    const Exchange next = exchange();
    ASSERT_TRUE(next.sent);
    EXPECT_EQ(next.request.var.hostId, 2);
    EXPECT_EQ(next.code(), 1);

    switch (c.list) {
    case List::write:
        EXPECT_EQ(writeListSize(), 0);
        break;
    case List::onceRead:
        EXPECT_EQ(driver.ComCommunication(), nullptr);
        break;
    case List::cyclic:
        EXPECT_EQ(cyclicListSize(), 2);
        EXPECT_EQ(driver.ComCommunication(), nullptr) << "the entry moved to the end";
        EXPECT_EQ(exchange().request.var.hostId, 2);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, NoStall,
    ::testing::Values(
        UnencodableCase{"DelimitedWriteOfType0", List::write, 0, ExchangeTest::writeVar(1, 0)},
        UnencodableCase{"DelimitedWriteOfType8", List::write, 0, ExchangeTest::writeVar(1, 8)},
        UnencodableCase{"DelimitedWriteOfType9", List::write, 0, ExchangeTest::writeVar(1, 9)},
        UnencodableCase{"DelimitedBitWriteOfCount0", List::write, 0,
                        withCount(ExchangeTest::writeVar(1, 1), 0)},
        UnencodableCase{"LengthPrefixedWriteOf234Bytes", List::write, 1,
                        withData(ExchangeTest::writeVar(1), 234)},
        UnencodableCase{"OnceReadOfType9", List::onceRead, 0, ExchangeTest::readVar(1, 9)},
        UnencodableCase{"OnceReadOfTypeMinus1", List::onceRead, 0, ExchangeTest::readVar(1, -1)},
        UnencodableCase{"OnceWordReadOfCount0", List::onceRead, 0,
                        ExchangeTest::readVar(1, 3, 100, 0)},
        UnencodableCase{"OnceReadOfAnotherCheckCode", List::onceRead, 0,
                        withCheckCode(ExchangeTest::readVar(1, 9), ExchangeTest::kOtherCheckCode)},
        UnencodableCase{"CyclicReadOfType9", List::cyclic, 0, ExchangeTest::readVar(1, 9)},
        UnencodableCase{"CyclicWordReadOfCount0", List::cyclic, 0,
                        ExchangeTest::readVar(1, 6, 100, 0)}),
    CaseName());

TEST_F(Scheduler, UnencodableWriteStillCountsInTheWriteStreak)
{
    addWrite(writeVar(101, 0));
    addWrites({102, 103, 104, 105, 106});
    addOnceReads({201});

    EXPECT_EQ(sendOrder(8), ids({kNothingSent, 102, 103, 104, 105, 201, kNothingSent, 106}));
}

TEST_F(Scheduler, LengthPrefixedWriteOf233BytesIsStillSent)
{
    settings.info.framing = 1;
    addWrite(withData(writeVar(101), 233));

    const Exchange write = exchange();
    ASSERT_TRUE(write.sent);
    EXPECT_EQ(write.request.frame.size(), 255);
    EXPECT_EQ(static_cast<std::uint8_t>(write.request.frame.front()), 255);
    EXPECT_EQ(write.code(), 1);
}

// The cyclic list goes round in its order whatever its length: short lists are rotated in
// place, long ones by moving the head to the end.
TEST_F(Scheduler, CyclicReadsGoRoundInListOrderAtEveryListLength)
{
    for (const int entries : {1, 2, 3, 31, 32, 33, 40}) {
        SCOPED_TRACE(entries);
        TagList none;
        driver.ReCreatReadVarList(&none);
        for (int i = 0; i < entries; ++i)
            addCyclic(readVar(1000 + i));

        std::vector<std::int32_t> expected;
        const int calls = 2 * entries + entries / 2 + 1;
        for (int i = 0; i < calls; ++i)
            expected.push_back(1000 + i % entries);
        EXPECT_EQ(sendOrder(calls), expected);
    }
}
