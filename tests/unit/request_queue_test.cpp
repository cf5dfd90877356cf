// SPDX-License-Identifier: MIT
// The queue of built requests owns copies: what the encoder does with its working record
// afterwards never reaches a queued request.

#include <gtest/gtest.h>

#include "common/test_records.h"
#include "lists/request_queue.h"

namespace {
RequestFrame request(char firstByte)
{
    RequestFrame r;
    r.frame = QByteArray(1, firstByte) + QByteArray("\x10\x20", 2);
    r.frameLength = r.frame.size();
    r.expectedReplyLength = 9;
    r.valueOffset = 3;
    r.replyKind = 4;
    r.var = sampleVar(6, firstByte);
    return r;
}

class RequestQueueTest : public ::testing::Test {
protected:
    ~RequestQueueTest() override { clearQueue(queue); }
    RequestQueue queue;
};
} // namespace

TEST_F(RequestQueueTest, AnEmptyQueueHasNoHeadAndIgnoresErase)
{
    EXPECT_EQ(queueHead(queue), nullptr);
    eraseHead(queue);
    clearQueue(queue);
    EXPECT_TRUE(queue.isEmpty());
}

TEST_F(RequestQueueTest, AppendKeepsACopyOfAllNineFields)
{
    RequestFrame working = request('a');
    working.reserved1 = 1;
    working.reserved2 = 2;
    working.reserved3 = 3;
    appendRequest(queue, working);

    RequestFrame *head = queueHead(queue);
    ASSERT_NE(head, nullptr);
    EXPECT_NE(head, &working);
    EXPECT_EQ(head->frame, working.frame);
    EXPECT_EQ(head->frameLength, 3);
    EXPECT_EQ(head->expectedReplyLength, 9);
    EXPECT_EQ(head->valueOffset, 3);
    EXPECT_EQ(head->replyKind, 4);
    expectSameVar(head->var, working.var);
    EXPECT_EQ(head->reserved1, 1);
    EXPECT_EQ(head->reserved2, 2);
    EXPECT_EQ(head->reserved3, 3);

    working.frame[0] = 'z';
    working.var.data[0] = 0x7F;
    working.var.name = QStringLiteral("changed");
    EXPECT_EQ(head->frame.at(0), 'a');
    EXPECT_EQ(head->var.data.at(0), 0x01);
    EXPECT_EQ(head->var.name, QStringLiteral("motor speed"));
}

TEST_F(RequestQueueTest, EraseHeadHandsOutTheRequestsInTheirOrder)
{
    appendRequest(queue, request('a'));
    appendRequest(queue, request('b'));
    appendRequest(queue, request('c'));
    const RequestFrame *head = queueHead(queue);
    EXPECT_EQ(queueHead(queue), head) << "the head stays put until it is erased";
    for (char expected : {'a', 'b', 'c'}) {
        const RequestFrame *current = queueHead(queue);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->frame.at(0), expected);
        eraseHead(queue);
    }
    EXPECT_EQ(queueHead(queue), nullptr);
}

TEST_F(RequestQueueTest, ClearDropsEveryRequest)
{
    for (char c = 'a'; c < 'h'; ++c)
        appendRequest(queue, request(c));
    clearQueue(queue);
    EXPECT_EQ(queueHead(queue), nullptr);
    appendRequest(queue, request('x'));
    const RequestFrame *head = queueHead(queue);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->frame.at(0), 'x');
}

TEST_F(RequestQueueTest, RetiredHeadsAreParkedAndReused)
{
    ParkedRequests parked;
    retireHead(queue, parked);
    EXPECT_EQ(parked.size(), 0);

    // A queue of one is swapped whole: the record moves to parked, the queue is empty.
    appendRequest(queue, request('a'));
    RequestFrame *a = queueHead(queue);
    retireHead(queue, parked);
    EXPECT_TRUE(queue.isEmpty());
    ASSERT_EQ(parked.single.size(), 1);
    EXPECT_EQ(parked.single.first(), a);

    // An empty queue takes the one parked record back, filled anew.
    appendParked(queue, parked, [](RequestFrame &r) { r = request('b'); });
    EXPECT_EQ(parked.size(), 0);
    ASSERT_EQ(queue.size(), 1);
    EXPECT_EQ(queueHead(queue), a);
    EXPECT_EQ(queueHead(queue)->frame.at(0), 'b');

    // Behind a queued request a new record is made; retired heads are parked in order.
    appendParked(queue, parked, [](RequestFrame &r) { r = request('c'); });
    ASSERT_EQ(queue.size(), 2);
    RequestFrame *c = queue.at(1);
    EXPECT_NE(c, a);
    retireHead(queue, parked);
    EXPECT_EQ(queueHead(queue), c);
    retireHead(queue, parked);
    EXPECT_TRUE(queue.isEmpty());
    ASSERT_EQ(parked.records.size(), 1u);
    EXPECT_EQ(parked.records.at(0), a);
    ASSERT_EQ(parked.single.size(), 1);
    EXPECT_EQ(parked.single.first(), c);

    // Several parked records are handed out last first, and never twice.
    appendParked(queue, parked, [](RequestFrame &r) { r = request('d'); });
    appendParked(queue, parked, [](RequestFrame &r) { r = request('e'); });
    EXPECT_EQ(parked.size(), 0);
    ASSERT_EQ(queue.size(), 2);
    EXPECT_EQ(queue.at(0), c);
    EXPECT_EQ(queue.at(1), a);
    EXPECT_EQ(queue.at(0)->frame.at(0), 'd');
    EXPECT_EQ(queue.at(1)->frame.at(0), 'e');
}

TEST_F(RequestQueueTest, ParkingIsBounded)
{
    ParkedRequests parked;
    for (int i = 0; i < kParkedLimit + 5; ++i)
        appendRequest(queue, request('a'));
    while (!queue.isEmpty())
        retireHead(queue, parked);
    EXPECT_EQ(parked.size(), kParkedLimit);
}

TEST_F(RequestQueueTest, RecordsAppendedTogetherKeepTheirOrderAndReuseParkedOnes)
{
    ParkedRequests parked;
    for (char c = 'a'; c < 'c'; ++c)
        appendRequest(queue, request(c));
    RequestFrame *first = queue.at(0);
    RequestFrame *second = queue.at(1);
    while (!queue.isEmpty())
        retireHead(queue, parked);
    ASSERT_EQ(parked.size(), 2);

    // Behind a request already queued, three more: the parked records (the one parked
    // alone last), then a new one.
    appendRequest(queue, request('x'));
    appendParkedRecords(queue, parked, 3,
                        [](RequestFrame &r, int k) { r = request(static_cast<char>('p' + k)); });
    ASSERT_EQ(queue.size(), 4);
    EXPECT_EQ(queue.at(1), first);
    EXPECT_EQ(queue.at(2), second);
    EXPECT_EQ(parked.size(), 0);
    const char expected[] = {'x', 'p', 'q', 'r'};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(queue.at(k)->frame.at(0), expected[k]);

    // A smaller batch after them is gathered in the same list, cut to its size.
    appendParkedRecords(queue, parked, 1, [](RequestFrame &r, int) { r = request('s'); });
    ASSERT_EQ(queue.size(), 5);
    EXPECT_EQ(queue.at(4)->frame.at(0), 's');
}
