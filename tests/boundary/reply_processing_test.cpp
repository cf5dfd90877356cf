// SPDX-License-Identifier: MIT
// How DataCom ends an exchange: the result code, retries and giving up, the finishing of
// the variable in its list, the purge after a final failure, the callback, cycleDone and
// the result record.

#include <limits>
#include <vector>

#include "exchange_fixture.h"

namespace {
std::vector<CallbackCall> givenUp(std::initializer_list<std::int32_t> hostIds)
{
    std::vector<CallbackCall> out;
    for (const std::int32_t id : hostIds)
        out.push_back({ExchangeTest::kCallbackTag, id, id + 1000, 2});
    return out;
}

enum class Answer { good, none, shortReply, longReply };
} // namespace

class ReplyProcessing : public ExchangeTest {
protected:
    Exchange answer(Answer how)
    {
        switch (how) {
        case Answer::good:
            return exchange();
        case Answer::none:
            return noReply();
        case Answer::shortReply:
            return shortReply();
        case Answer::longReply:
            return longReply();
        }
        return Exchange();
    }
};

// ---------------------------------------------------------------------------------------
// Result codes: 1 and 100 for good replies, else the failure's base plus the hostId when
// that lies in 0..11. retryLimit 0 makes the first failure final.

namespace {
struct CodeCase {
    const char *name;
    List list;
    bool matchedCode;
    std::int32_t hostId;
    Answer answer;
    std::int32_t code;
    std::int32_t framing = 0;
};
} // namespace

class ResultCode : public ReplyProcessing, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ResultCode, OfTheFinishedVariable)
{
    const CodeCase &c = GetParam();
    settings.info.retryLimit = 0;
    settings.info.framing = c.framing;
    VarInfo var = entryFor(c.list, c.hostId);
    var.checkCode = c.matchedCode ? kCheckCode : kOtherCheckCode;
    addTo(c.list, var);

    const Exchange done = answer(c.answer);
    ASSERT_TRUE(done.sent);
    EXPECT_EQ(done.code(), c.code);
    EXPECT_EQ(done.result.hostId, c.hostId) << "the result record names the variable";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ResultCode,
    ::testing::Values(
        CodeCase{"GoodMatchedWrite", List::write, true, 5, Answer::good, 1},
        CodeCase{"GoodMatchedHostIdOutOfRange", List::cyclic, true, 12, Answer::good, 1},
        CodeCase{"GoodOtherOnceRead", List::onceRead, false, 5, Answer::good, 100},
        CodeCase{"GoodOtherHostIdOutOfRange", List::write, false, -1, Answer::good, 100},
        CodeCase{"NoReplyMatchedHostId0", List::onceRead, true, 0, Answer::none, 41},
        CodeCase{"NoReplyMatchedHostId5", List::onceRead, true, 5, Answer::none, 46},
        CodeCase{"NoReplyMatchedHostId11", List::cyclic, true, 11, Answer::none, 52},
        CodeCase{"NoReplyMatchedHostId12", List::write, true, 12, Answer::none, 41},
        CodeCase{"NoReplyOtherHostId5", List::cyclic, false, 5, Answer::none, 146},
        CodeCase{"NoReplyOtherHostIdMinus1", List::onceRead, false, -1, Answer::none, 141},
        CodeCase{"WrongLengthMatchedHostId5", List::write, true, 5, Answer::shortReply, 76},
        CodeCase{"WrongLengthMatchedHostId12", List::write, true, 12, Answer::shortReply, 71},
        CodeCase{"WrongLengthMatchedHostIdMinus1", List::cyclic, true, -1, Answer::shortReply, 71},
        CodeCase{"WrongLengthOtherHostId11", List::onceRead, false, 11, Answer::shortReply, 182},
        CodeCase{"WrongLengthOtherHostId12", List::write, false, 12, Answer::shortReply, 171},
        CodeCase{"LongerThanExpectedRead", List::cyclic, true, 5, Answer::longReply, 76},
        CodeCase{"LongerThanExpectedWriteOther", List::write, false, 2, Answer::longReply, 173},
        CodeCase{"LengthPrefixedGoodOther", List::cyclic, false, 3, Answer::good, 100, 1},
        CodeCase{"LengthPrefixedWrongLength", List::onceRead, true, 3, Answer::shortReply, 74, 1},
        CodeCase{"LengthPrefixedLongerThanExpected", List::onceRead, true, 3, Answer::longReply,
                 74, 1},
        CodeCase{"LengthPrefixedWriteLongerThanExpected", List::write, true, 3, Answer::longReply,
                 74, 1},
        // The acknowledgement of a write is one byte: one short is none at all.
        CodeCase{"LengthPrefixedWriteShortIsNoReply", List::write, true, 3, Answer::shortReply, 44,
                 1}),
    CaseName());

// A reply of any length but the expected one, or a length that the byte array does not
// hold, is a wrong length: nothing is read past the reply, nothing reaches the image, and
// with no retries the variable is given up at once.
namespace {
struct LengthCase {
    const char *name;
    bool matchedCode;
    int bytesHanded; // of the 9-byte good reply; more are padding
    std::int32_t length;
    std::int32_t code;
};
} // namespace

class ReplyLength : public ReplyProcessing, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(ReplyLength, BeyondTheBytesHandedIsWrong)
{
    const LengthCase &c = GetParam();
    settings.info.retryLimit = 0;
    VarInfo var = readVar(2, 6, 100);
    var.checkCode = c.matchedCode ? kCheckCode : kOtherCheckCode;
    addOnceRead(var);

    RequestFrame *request = driver.ComCommunication();
    ASSERT_NE(request, nullptr);
    ASSERT_EQ(request->expectedReplyLength, 9);
    QByteArray reply = goodReply(*request);
    reply = c.bytesHanded <= reply.size() ? reply.left(c.bytesHanded)
                                          : reply + QByteArray(c.bytesHanded - 9, '\x77');
    const Exchange done = exchange(reply, c.length);
    EXPECT_EQ(done.code(), c.code);
    const bool good = c.code == 1 || c.code == 100;
    EXPECT_EQ(imageValue(6, 100), good ? valueAt(100) : 0);
    EXPECT_FALSE(exchange().sent);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ReplyLength,
                         ::testing::Values(LengthCase{"ShortOfTheExpectedLength", true, 9, 8, 73},
                                           LengthCase{"LongerThanExpected", true, 10, 10, 73},
                                           LengthCase{"LongerThanExpectedOtherCode", false, 10, 10,
                                                      173},
                                           LengthCase{"ShortArrayFullLength", true, 5, 9, 73},
                                           LengthCase{"OneShortArrayFullLength", true, 8, 9, 73},
                                           LengthCase{"ShortArrayFullLengthOtherCode", false, 5, 9,
                                                      173},
                                           LengthCase{"EmptyArrayFullLength", true, 0, 9, 73},
                                           LengthCase{"NegativeLength", true, 9, -1, 73},
                                           LengthCase{"NegativeLengthOtherCode", false, 9, -1, 173},
                                           LengthCase{"MostNegativeLength", true, 9,
                                                      std::numeric_limits<std::int32_t>::min(), 73},
                                           LengthCase{"LongerArrayThanLength", true, 12, 9, 1}),
                         CaseName());

TEST_F(ReplyProcessing, OtherCodeWithParam1MinusOneAnswersOneExceptForTheSecondReply)
{
    VarInfo var = readVar(4, 6, 100, 3);
    var.checkCode = kOtherCheckCode;
    var.param1 = -1;
    addOnceRead(var);
    VarInfo plain = var;
    plain.hostId = 5;
    plain.param1 = 0;
    addOnceRead(plain);

    std::vector<std::int32_t> codes;
    for (int i = 0; i < 6; ++i)
        codes.push_back(exchange().code());
    EXPECT_EQ(codes, (std::vector<std::int32_t>{1, 100, 1, 100, 100, 100}));
    EXPECT_TRUE(calls().empty()) << "the other-code check never calls back";
}

TEST_F(ReplyProcessing, EmptyQueueAnswersOneAndKeepsTheRecord)
{
    const VarInfo *before = driver.DataCom(QByteArray(), 0);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->spare, 1);
    EXPECT_EQ(before->hostId, 0);

    settings.info.retryLimit = 0;
    addOnceRead(readVar(3));
    ASSERT_EQ(noReply().code(), 44);
    const ComInfo counters = settings.info;

    const VarInfo *after = driver.DataCom(bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}), 9);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after, before) << "always the driver's one record";
    EXPECT_EQ(after->spare, 1);
    EXPECT_EQ(after->hostId, 3);
    EXPECT_EQ(after->name, readVar(3).name);
    EXPECT_EQ(settings.info.failureCount, counters.failureCount);
    EXPECT_EQ(settings.info.receivedReplies, counters.receivedReplies);
    EXPECT_EQ(settings.info.expectedReplies, counters.expectedReplies);
    EXPECT_EQ(settings.info.cycleDone, counters.cycleDone);
    EXPECT_TRUE(calls() == givenUp({3}));
}

// ---------------------------------------------------------------------------------------
// Retries: a failed reply leaves its request at the head up to retryLimit times; the next
// failure gives the variable up. The entry behind it is of another station, so the purge
// leaves it.

class GiveUp : public ReplyProcessing, public ::testing::WithParamInterface<List> {};

TEST_P(GiveUp, AfterRetryLimitFailuresTheVariableIsFinished)
{
    const List list = GetParam();
    settings.info.perVariableStation = 1;
    addTo(list, threeFrameEntry(list, 3));
    VarInfo behind = entryFor(list, 4);
    behind.station = 2;
    addTo(list, behind);

    ASSERT_EQ(exchange().code(), 1);
    RequestFrame *second = driver.ComCommunication();
    ASSERT_NE(second, nullptr);
    const QByteArray frame = second->frame;
    for (std::int32_t failure = 1; failure <= 2; ++failure) {
        const Exchange retried = noReply();
        EXPECT_EQ(retried.code(), 0);
        EXPECT_EQ(settings.info.failureCount, failure);
        EXPECT_EQ(driver.ComCommunication(), second) << "the same request is sent again";
        EXPECT_EQ(second->frame, frame);
    }
    const Exchange gaveUp = noReply();
    EXPECT_EQ(gaveUp.code(), 44);
    EXPECT_EQ(gaveUp.result.hostId, 3);
    EXPECT_EQ(settings.info.failureCount, 0);
    EXPECT_EQ(settings.info.cycleDone, 0);

    // The third frame went with the queue; the entry is gone, or last in the cyclic list.
    const std::vector<std::int32_t> after = sendOrder(3);
    const std::vector<std::int32_t> expected =
        list == List::cyclic ? std::vector<std::int32_t>{4, 3, 3}
                             : std::vector<std::int32_t>{4, kNothingSent, kNothingSent};
    EXPECT_EQ(after, expected);
    EXPECT_EQ(writeListSize(), 0);
    EXPECT_EQ(cyclicListSize(), list == List::cyclic ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(Lists, GiveUp,
                         ::testing::Values(List::write, List::onceRead, List::cyclic),
                         ListCaseName());

TEST_F(ReplyProcessing, RetryLimitCountsConsecutiveFailuresOnly)
{
    settings.info.retryLimit = 1;
    addCyclics({1, 2});

    EXPECT_EQ(noReply().code(), 0);
    EXPECT_EQ(exchange().code(), 1);
    EXPECT_EQ(settings.info.failureCount, 0);

    const Exchange retried = noReply();
    EXPECT_EQ(retried.request.var.hostId, 2);
    EXPECT_EQ(retried.code(), 0) << "an earlier failure of another variable still counted";
    EXPECT_EQ(noReply().code(), 43);
}

// ---------------------------------------------------------------------------------------
// After a final failure pending writes and once-reads go: those of the failed variable's
// station when perVariableStation is set, else all. The cyclic list stays. Purged
// once-reads of the settings' check code are reported as given up, in list order.

namespace {
struct PurgeCase {
    const char *name;
    List failing;
    std::int32_t perVariableStation;
};
} // namespace

class Purge : public ReplyProcessing, public ::testing::WithParamInterface<PurgeCase> {};

TEST_P(Purge, FinalFailureRemovesPendingWork)
{
    const PurgeCase &c = GetParam();
    const bool byStation = c.perVariableStation != 0;
    settings.info.retryLimit = 0;
    settings.info.perVariableStation = c.perVariableStation;
    VarInfo failing = entryFor(c.failing, 1);
    failing.station = 2;
    addTo(c.failing, failing);
    VarInfo cyclic = readVar(90);
    cyclic.station = 2;
    addCyclic(cyclic);

    RequestFrame *inFlight = driver.ComCommunication();
    ASSERT_NE(inFlight, nullptr);
    ASSERT_EQ(inFlight->var.hostId, 1);

    // Queued while the failing variable is in flight; ids 11-16 and 21-26.
    const std::int32_t writeStations[] = {2, 2, 1, 2, 3, 2};
    for (int i = 0; i < 6; ++i) {
        VarInfo write = writeVar(11 + i);
        write.station = writeStations[i];
        addWrite(write);
    }
    const std::int32_t onceReadStations[] = {1, 2, 2, 3, 2, 2};
    for (int i = 0; i < 6; ++i) {
        VarInfo read = readVar(21 + i);
        read.station = onceReadStations[i];
        if (i == 5)
            read.checkCode = kOtherCheckCode; // removed without a report
        addOnceRead(read);
    }

    const Exchange failed = noReply();
    EXPECT_EQ(failed.code(), 42);
    EXPECT_EQ(failed.result.hostId, 1);
    EXPECT_EQ(failed.result.station, 2);

    std::vector<CallbackCall> reported =
        c.failing == List::onceRead ? givenUp({1}) : std::vector<CallbackCall>{};
    for (const CallbackCall &call :
         byStation ? givenUp({22, 23, 25}) : givenUp({21, 22, 23, 24, 25}))
        reported.push_back(call);
    EXPECT_EQ(calls(), reported);

    EXPECT_EQ(writeListSize(), byStation ? 2 : 0);
    EXPECT_EQ(cyclicListSize(), c.failing == List::cyclic ? 2 : 1);
    const std::vector<std::int32_t> left =
        byStation ? std::vector<std::int32_t>{13, 15, 21, 24, 90} : std::vector<std::int32_t>{90};
    EXPECT_EQ(sendOrder(static_cast<int>(left.size())), left);
}

INSTANTIATE_TEST_SUITE_P(Failures, Purge,
                         ::testing::Values(PurgeCase{"WriteByStation", List::write, 1},
                                           PurgeCase{"WriteInFull", List::write, 0},
                                           PurgeCase{"OnceReadByStation", List::onceRead, 7},
                                           PurgeCase{"OnceReadInFull", List::onceRead, 0},
                                           PurgeCase{"CyclicReadByStation", List::cyclic, 1},
                                           PurgeCase{"CyclicReadInFull", List::cyclic, 0}),
                         CaseName());

// ---------------------------------------------------------------------------------------
// The callback reports once-reads finished through the matched-code check, with the
// settings' callbackTag, the entry's hostId and hostSubId, and 1 (well) or 2 (given up).

namespace {
struct CallbackCase {
    const char *name;
    List list;
    bool matchedCode;
    Answer answer;
    std::vector<CallbackCall> calls;
};
} // namespace

class Callback : public ReplyProcessing, public ::testing::WithParamInterface<CallbackCase> {};

TEST_P(Callback, ReportsFinishedOnceReads)
{
    const CallbackCase &c = GetParam();
    settings.info.retryLimit = 0;
    VarInfo var = entryFor(c.list, 7);
    var.hostSubId = -9;
    var.checkCode = c.matchedCode ? kCheckCode : kOtherCheckCode;
    addTo(c.list, var);

    ASSERT_TRUE(answer(c.answer).sent);
    EXPECT_EQ(calls(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Finishes, Callback,
    ::testing::Values(
        CallbackCase{"OnceReadWell",
                     List::onceRead,
                     true,
                     Answer::good,
                     {{ExchangeTest::kCallbackTag, 7, -9, 1}}},
        CallbackCase{"OnceReadGivenUp",
                     List::onceRead,
                     true,
                     Answer::none,
                     {{ExchangeTest::kCallbackTag, 7, -9, 2}}},
        CallbackCase{"OnceReadWrongLengthGivenUp",
                     List::onceRead,
                     true,
                     Answer::shortReply,
                     {{ExchangeTest::kCallbackTag, 7, -9, 2}}},
        CallbackCase{"OnceReadOtherCodeWell", List::onceRead, false, Answer::good, {}},
        CallbackCase{"OnceReadOtherCodeGivenUp", List::onceRead, false, Answer::none, {}},
        CallbackCase{"WriteWell", List::write, true, Answer::good, {}},
        CallbackCase{"WriteGivenUp", List::write, true, Answer::none, {}},
        CallbackCase{"CyclicReadWell", List::cyclic, true, Answer::good, {}},
        CallbackCase{"CyclicReadGivenUp", List::cyclic, true, Answer::none, {}}),
    CaseName());

// ---------------------------------------------------------------------------------------
// cycleDone turns 1 when more variables than the cyclic list holds were completed through
// the matched-code check since the last failure: variables, of every list, not replies.

TEST_F(ReplyProcessing, CycleDoneAtTheFourthCompletionWithThreeCyclicEntries)
{
    addCyclic(readVar(1, 6, 100, 3));
    addCyclics({2, 3});

    // A, B, C, then A again: eight replies.
    std::vector<std::int32_t> cycleDone;
    for (int reply = 0; reply < 8; ++reply) {
        EXPECT_EQ(exchange().code(), 1);
        cycleDone.push_back(settings.info.cycleDone);
    }
    EXPECT_EQ(cycleDone, (std::vector<std::int32_t>{0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(ReplyProcessing, CycleDoneCountsCompletionsOfEveryList)
{
    addWrites({1});
    addOnceReads({2});
    addCyclics({3, 4, 5});

    std::vector<std::int32_t> cycleDone;
    for (int i = 0; i < 4; ++i) {
        exchange();
        cycleDone.push_back(settings.info.cycleDone);
    }
    EXPECT_EQ(cycleDone, (std::vector<std::int32_t>{0, 0, 0, 1}));
}

TEST_F(ReplyProcessing, CycleDoneCountsAgainAfterAFailedReply)
{
    addCyclics({1, 2, 3});

    exchange();
    exchange();
    EXPECT_EQ(noReply().code(), 0);
    std::vector<std::int32_t> cycleDone;
    for (int i = 0; i < 4; ++i) {
        exchange();
        cycleDone.push_back(settings.info.cycleDone);
    }
    EXPECT_EQ(cycleDone, (std::vector<std::int32_t>{0, 0, 0, 1}));
}

TEST_F(ReplyProcessing, CycleDoneIgnoresCompletionsThroughTheOtherCodeCheck)
{
    for (std::int32_t id = 1; id <= 3; ++id) {
        VarInfo read = readVar(id);
        read.checkCode = kOtherCheckCode;
        addCyclic(read);
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(exchange().code(), 100);
    EXPECT_EQ(settings.info.cycleDone, 0);
}

// ---------------------------------------------------------------------------------------
// A variable of three frames stays in its list until its third reply.

class ThreeFrames : public ReplyProcessing, public ::testing::WithParamInterface<List> {};

TEST_P(ThreeFrames, FinishedByTheLastReply)
{
    const List list = GetParam();
    addTo(list, threeFrameEntry(list, 3));
    addTo(list, entryFor(list, 4));
    const int writes = list == List::write ? 2 : 0;

    for (int frame = 0; frame < 2; ++frame) {
        const Exchange done = exchange();
        EXPECT_EQ(done.request.var.hostId, 3);
        EXPECT_EQ(done.code(), 1);
        EXPECT_EQ(done.result.hostId, 0) << "nothing finished yet";
        EXPECT_EQ(writeListSize(), writes);
        EXPECT_TRUE(calls().empty());
    }
    const Exchange last = exchange();
    EXPECT_EQ(last.request.var.hostId, 3);
    EXPECT_EQ(last.code(), 1);
    EXPECT_EQ(last.result.hostId, 3);
    EXPECT_EQ(last.result.address, 100);
    EXPECT_EQ(writeListSize(), writes / 2);
    const std::vector<CallbackCall> reported =
        list == List::onceRead ? std::vector<CallbackCall>{{kCallbackTag, 3, 1003, 1}}
                               : std::vector<CallbackCall>{};
    EXPECT_EQ(calls(), reported);
    EXPECT_EQ(exchange().request.var.hostId, 4);

    if (list != List::write) {
        for (std::int32_t address = 100; address <= 102; ++address)
            EXPECT_EQ(imageValue(6, address), valueAt(address)) << address;
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, ThreeFrames,
                         ::testing::Values(List::write, List::onceRead, List::cyclic),
                         ListCaseName());

// ---------------------------------------------------------------------------------------
// The result record copies every field of the finished variable but its values.

namespace {
struct RecordCase {
    const char *name;
    List list;
    Answer answer;
    std::int32_t code;
};
} // namespace

class ResultRecord : public ReplyProcessing, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(ResultRecord, CopiesTheFinishedVariable)
{
    const RecordCase &c = GetParam();
    settings.info.retryLimit = 0;
    VarInfo var = entryFor(c.list, 9);
    var.hostSubId = 19;
    var.frameCode = 29;
    var.framing = 39;
    var.spare = 49;
    var.name = QStringLiteral("oven temperature");
    var.addressText = QStringLiteral(" 100");
    var.param1 = 31;
    var.param2 = 32;
    var.data = bytes({1, 2, 3, 4});
    addTo(c.list, var);

    const Exchange done = answer(c.answer);
    VarInfo expected = var;
    expected.spare = c.code;
    expected.data.clear();
    expectSameVar(done.result, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Finishes, ResultRecord,
    ::testing::Values(RecordCase{"WriteWell", List::write, Answer::good, 1},
                      RecordCase{"WriteGivenUp", List::write, Answer::none, 50},
                      RecordCase{"OnceReadWell", List::onceRead, Answer::good, 1},
                      RecordCase{"OnceReadGivenUp", List::onceRead, Answer::shortReply, 80},
                      RecordCase{"CyclicReadWell", List::cyclic, Answer::good, 1},
                      RecordCase{"CyclicReadGivenUp", List::cyclic, Answer::none, 50}),
    CaseName());

// ---------------------------------------------------------------------------------------
// The cyclic list rebuilt while one of its reads is in flight: the read is finished as the
// variable it was when scheduled, and the new list starts at its first entry.

namespace {
struct RebuildCase {
    const char *name;
    std::vector<const char *> addresses;
};
} // namespace

class CyclicRebuild : public ReplyProcessing {
protected:
    std::int32_t rebuild(const std::vector<const char *> &addresses)
    {
        std::vector<TagRecord> records;
        for (const char *address : addresses)
            records.push_back(hostTag(6, address, 1));
        TagList tags;
        for (TagRecord &record : records)
            tags.append(&record);
        return driver.ReCreatReadVarList(&tags);
    }
};

class RebuildInFlight : public CyclicRebuild, public ::testing::WithParamInterface<RebuildCase> {};

TEST_P(RebuildInFlight, FinishesTheReadItWasAndKeepsTheNewOrder)
{
    const RebuildCase &c = GetParam();
    VarInfo scheduled = readVar(7, 6, 500, 3);
    scheduled.station = 2;
    addCyclic(scheduled);

    ASSERT_EQ(exchange().code(), 1);
    ASSERT_EQ(rebuild(c.addresses), static_cast<std::int32_t>(c.addresses.size()));
    EXPECT_EQ(exchange().code(), 1);
    const Exchange last = exchange();
    EXPECT_EQ(last.code(), 1);
    EXPECT_EQ(last.result.hostId, 7);
    EXPECT_EQ(last.result.name, scheduled.name);
    EXPECT_EQ(last.result.address, 500) << "the variable's address, not its last frame's";
    EXPECT_EQ(last.result.station, 2);
    EXPECT_EQ(last.result.count, 3);
    for (std::int32_t address = 500; address <= 502; ++address)
        EXPECT_EQ(imageValue(6, address), valueAt(address)) << address;

    EXPECT_EQ(cyclicListSize(), static_cast<std::int32_t>(c.addresses.size()));
    RequestFrame *next = driver.ComCommunication();
    if (c.addresses.empty()) {
        EXPECT_EQ(next, nullptr);
    } else {
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->var.address, 600) << "the new list was rotated";
    }
}

INSTANTIATE_TEST_SUITE_P(NewLists, RebuildInFlight,
                         ::testing::Values(RebuildCase{"TwoTags", {"600", "700"}},
                                           RebuildCase{"OneTag", {"600"}},
                                           RebuildCase{"NoTags", {}}),
                         CaseName());

TEST_F(CyclicRebuild, SecondRebuildInFlightKeepsTheReadItWas)
{
    VarInfo scheduled = readVar(7, 6, 500, 2);
    scheduled.station = 2;
    addCyclic(scheduled);

    ASSERT_EQ(exchange().code(), 1);
    ASSERT_EQ(rebuild({"600"}), 1);
    ASSERT_EQ(rebuild({"700", "800"}), 2);
    const Exchange last = exchange();
    EXPECT_EQ(last.code(), 1);
    EXPECT_EQ(last.result.hostId, 7);
    EXPECT_EQ(last.result.address, 500);
    EXPECT_EQ(last.result.station, 2);

    // The next read is scheduled afresh: a rebuild during it keeps that one.
    RequestFrame *next = driver.ComCommunication();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->var.address, 700);
    ASSERT_EQ(rebuild({"900"}), 1);
    const Exchange after = exchange();
    EXPECT_EQ(after.code(), 1);
    EXPECT_EQ(after.result.address, 700);
    EXPECT_EQ(after.result.station, settings.info.defaultStation);
}

TEST_F(CyclicRebuild, GivenUpReadInFlightPurgesItsOwnStation)
{
    settings.info.retryLimit = 0;
    settings.info.perVariableStation = 1;
    VarInfo scheduled = readVar(7, 6, 500);
    scheduled.station = 2;
    addCyclic(scheduled);
    ASSERT_NE(driver.ComCommunication(), nullptr);

    ASSERT_EQ(rebuild({"600"}), 1); // its entry has the default station, 1
    VarInfo sameStation = writeVar(11);
    sameStation.station = 2;
    addWrite(sameStation);
    addWrite(writeVar(12));

    const Exchange failed = noReply();
    EXPECT_EQ(failed.code(), 48);
    EXPECT_EQ(failed.result.station, 2);
    EXPECT_EQ(sendOrder(1), std::vector<std::int32_t>{12});
    EXPECT_EQ(writeListSize(), 0);
}
