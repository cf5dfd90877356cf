// SPDX-License-Identifier: MIT
// The queue of the tags' changes between the exchange loop and a publisher's thread: one
// waiting change a tag with its latest value, in the order the tags first changed, nothing
// lost across threads, and a close that hands over what is left.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gateway/publish/tag_change_queue.h"

namespace {
using std::chrono::milliseconds;

TagValue queuedValue(std::int32_t v)
{
    TagValue value;
    value.values = {v};
    value.quality = ValueQuality::Good;
    return value;
}

TEST(TagChangeQueue, AWaitingTagTakesItsLatestValueAndKeepsItsTurn)
{
    TagChangeQueue queue(4, milliseconds(0));
    queue.push(2, queuedValue(20));
    queue.push(0, queuedValue(1));
    queue.push(2, queuedValue(21));
    queue.push(2, queuedValue(22));
    queue.push(7, queuedValue(70));  // no such tag: ignored
    queue.push(-1, queuedValue(70)); // nor this
    std::vector<TagChange> changes;
    ASSERT_TRUE(queue.take(changes, milliseconds(0)));
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].tag, 2);
    EXPECT_EQ(changes[0].value.values, std::vector<std::int32_t>{22});
    EXPECT_EQ(changes[1].tag, 0);
    EXPECT_EQ(changes[1].value.values, std::vector<std::int32_t>{1});
    EXPECT_EQ(queue.coalesced(), 2u);

    // Taken, a tag waits again with its next change; nothing is left of the last take.
    queue.push(0, queuedValue(2));
    ASSERT_TRUE(queue.take(changes, milliseconds(0)));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].tag, 0);
    EXPECT_EQ(changes[0].value.values, std::vector<std::int32_t>{2});
    ASSERT_TRUE(queue.take(changes, milliseconds(0)));
    EXPECT_TRUE(changes.empty());
}

TEST(TagChangeQueue, CloseHandsOverWhatIsLeftThenEnds)
{
    TagChangeQueue queue(2);
    queue.push(1, queuedValue(5));
    queue.close();
    std::vector<TagChange> changes;
    ASSERT_TRUE(queue.take(changes, milliseconds(1000)));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FALSE(queue.take(changes, milliseconds(1000)));
    EXPECT_TRUE(changes.empty());
}

// A taker on its own thread sees every tag's last value, whatever was coalesced on the way,
// and a close wakes it at once.
TEST(TagChangeQueue, ThePublisherSeesEveryTagsLastValue)
{
    constexpr int kQueueTags = 50;
    constexpr int kQueueRounds = 2000;
    TagChangeQueue queue(kQueueTags, std::chrono::microseconds(100));
    std::vector<std::int32_t> seen(kQueueTags, -1);
    std::atomic<bool> inOrder{true};
    std::thread taker([&] {
        std::vector<TagChange> changes;
        while (queue.take(changes, milliseconds(5000))) {
            for (const TagChange &change : changes) {
                const std::int32_t v = change.value.values.at(0);
                if (v <= seen[static_cast<std::size_t>(change.tag)])
                    inOrder = false; // an older value after a newer one
                seen[static_cast<std::size_t>(change.tag)] = v;
            }
        }
    });
    for (int round = 0; round < kQueueRounds; ++round)
        for (int tag = 0; tag < kQueueTags; ++tag)
            queue.push(tag, queuedValue(round));
    const auto closedAt = std::chrono::steady_clock::now();
    queue.close();
    taker.join();
    EXPECT_LT(std::chrono::steady_clock::now() - closedAt, milliseconds(1000));
    EXPECT_TRUE(inOrder);
    for (int tag = 0; tag < kQueueTags; ++tag)
        EXPECT_EQ(seen[static_cast<std::size_t>(tag)], kQueueRounds - 1) << tag;
}
} // namespace
