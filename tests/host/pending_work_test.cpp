// SPDX-License-Identifier: MIT
// The host's records of the work it handed the driver: each found by its id, once, whatever
// order the work ends in and however much of it waits.

#include <gtest/gtest.h>

#include <vector>

#include "hostcore/work/pending_work.h"

namespace {
PendingWrite pendingWrite(int address)
{
    PendingWrite write;
    write.text = QStringLiteral("6:%1=1").arg(address);
    write.address = address;
    return write;
}

OnceRead onceRead(int hostSubId)
{
    OnceRead read;
    read.target.label = QStringLiteral("6:%1").arg(hostSubId);
    read.hostSubId = hostSubId;
    return read;
}

TEST(PendingWork, EachEntryIsTakenOnceByItsIdAndKind)
{
    PendingWork work;
    EXPECT_TRUE(work.empty());
    EXPECT_FALSE(work.takeWrite(1));
    const WorkId write = work.addWrite(pendingWrite(10));
    const WorkId read = work.addOnceRead(onceRead(3));
    EXPECT_NE(write, read);
    EXPECT_FALSE(work.takeOnceRead(write)) << "a write is no once-read";
    EXPECT_FALSE(work.takeWrite(read));
    EXPECT_FALSE(work.takeWrite(read + 1)) << "not handed out yet";
    ASSERT_TRUE(work.takeWrite(write));
    EXPECT_FALSE(work.takeWrite(write)) << "taken already";
    EXPECT_FALSE(work.empty());
    const std::optional<OnceRead> taken = work.takeOnceRead(read);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->hostSubId, 3);
    EXPECT_EQ(taken->target.label, QStringLiteral("6:3"));
    EXPECT_TRUE(work.empty());
}

// Many entries waiting at once, taken in an order other than their own, with new ones
// added meanwhile: the ring grows and wraps with entries still in it.
TEST(PendingWork, EntriesTakenOutOfOrderWhileMoreWaitKeepTheirOwnRecords)
{
    PendingWork work;
    std::vector<std::pair<WorkId, int>> waiting; // id, address
    int next = 0;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 150; ++i, ++next)
            waiting.push_back({work.addWrite(pendingWrite(next)), next});
        // Every other one from the back, then the oldest third.
        std::vector<std::pair<WorkId, int>> kept;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            const bool take = (waiting.size() - i) % 2 == 0 || i < waiting.size() / 3;
            if (!take) {
                kept.push_back(waiting[i]);
                continue;
            }
            const std::optional<PendingWrite> write = work.takeWrite(waiting[i].first);
            ASSERT_TRUE(write) << waiting[i].second;
            EXPECT_EQ(write->address, waiting[i].second);
            EXPECT_EQ(write->text, QStringLiteral("6:%1=1").arg(waiting[i].second));
        }
        waiting = kept;
    }
    for (const auto &[id, address] : waiting) {
        const std::optional<PendingWrite> write = work.takeWrite(id);
        ASSERT_TRUE(write);
        EXPECT_EQ(write->address, address);
    }
    EXPECT_TRUE(work.empty());
    EXPECT_FALSE(work.takeWrite(waiting.empty() ? 1 : waiting.front().first));
}
} // namespace
