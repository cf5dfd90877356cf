// SPDX-License-Identifier: MIT
// The exchange counts the variable in flight in the settings record: failureCount,
// expectedReplies and receivedReplies. SetComInfo with another record while a request is
// queued hands those counts over, so the variable finishes, or is given up, by the counts it
// started with, from whichever thread the record is handed over. With nothing queued, or
// the same record, only fields 11 and 14 change.

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "exchange_fixture.h"
#include "time_limit.h"

class SettingsHandOver : public ExchangeTest {
protected:
    // Another record with the same settings, whose counters hold what a host's fresh or
    // reused record may hold.
    HostSettings otherRecord()
    {
        HostSettings other = settings;
        other.info.failureCount = 9;
        other.info.expectedReplies = 1;
        other.info.receivedReplies = 7;
        other.info.resetOnSet1 = 11;
        other.info.resetOnSet2 = 14;
        return other;
    }

    static void expectCounts(const ComInfo &info, std::int32_t failures, std::int32_t expected,
                             std::int32_t received)
    {
        EXPECT_EQ(info.failureCount, failures);
        EXPECT_EQ(info.expectedReplies, expected);
        EXPECT_EQ(info.receivedReplies, received);
        EXPECT_EQ(info.resetOnSet1, 0);
        EXPECT_EQ(info.resetOnSet2, 0);
    }
};

class SettingsHandOverInFlight : public SettingsHandOver,
                                 public ::testing::WithParamInterface<List> {};

TEST_P(SettingsHandOverInFlight, VariableOfThreeFramesFinishesByItsOwnCounts)
{
    const List list = GetParam();
    addTo(list, threeFrameEntry(list, 3));
    addTo(list, entryFor(list, 4));
    ASSERT_EQ(exchange().request.var.hostId, 3);

    HostSettings other = otherRecord();
    driver.SetComInfo(&other.info);
    expectCounts(other.info, 0, 3, 1);

    const Exchange second = exchange();
    EXPECT_EQ(second.request.var.hostId, 3);
    EXPECT_EQ(second.result.hostId, 0) << "finished after two of its three replies";
    EXPECT_TRUE(calls().empty());
    const Exchange third = exchange();
    EXPECT_EQ(third.request.var.hostId, 3);
    EXPECT_EQ(third.result.hostId, 3) << "finished by its third reply";
    if (list == List::onceRead) {
        EXPECT_EQ(calls(), (std::vector<CallbackCall>{{kCallbackTag, 3, 1003, 1}}));
    }
    EXPECT_EQ(exchange().request.var.hostId, 4);
    EXPECT_EQ(settings.info.receivedReplies, 1) << "the old record is no longer counted in";
}

INSTANTIATE_TEST_SUITE_P(Lists, SettingsHandOverInFlight,
                         ::testing::Values(List::write, List::onceRead, List::cyclic),
                         ListCaseName());

// retryLimit 2: a write is given up at its third failed reply, however the failures are
// spread over the records.
TEST_F(SettingsHandOver, RetriesGoOnFromTheFailuresCountedBefore)
{
    addWrite(writeVar(3));
    EXPECT_EQ(noReply().code(), 0);
    HostSettings other = otherRecord();
    driver.SetComInfo(&other.info);
    expectCounts(other.info, 1, settings.info.expectedReplies, settings.info.receivedReplies);
    EXPECT_EQ(noReply().code(), 0) << "the second failure is retried";
    EXPECT_EQ(noReply().code(), 44) << "the third gives the write up";
    EXPECT_EQ(writeListSize(), 0);
}

TEST_F(SettingsHandOver, WithNothingQueuedOrTheSameRecordOnlyFieldsElevenAndFourteenChange)
{
    HostSettings other = otherRecord();
    driver.SetComInfo(&other.info);
    EXPECT_EQ(other.info.failureCount, 9);
    EXPECT_EQ(other.info.expectedReplies, 1);
    EXPECT_EQ(other.info.receivedReplies, 7);
    EXPECT_EQ(other.info.resetOnSet1, 0);
    EXPECT_EQ(other.info.resetOnSet2, 0);

    useSettings();
    addCyclic(readVar(3, 6, 100, 3));
    ASSERT_TRUE(exchange().sent);
    settings.info.resetOnSet1 = 11;
    settings.info.resetOnSet2 = 14;
    useSettings();
    expectCounts(settings.info, 0, 3, 1);
    EXPECT_EQ(other.info.receivedReplies, 7) << "the record handed back is not touched";
}

// A host thread hands the records over back and forth while the exchange thread works
// through once-reads of three frames each: every one is reported after exactly its three
// frames, with its values in the image.
TEST_F(SettingsHandOver, FromAnotherThreadEveryVariableKeepsItsCounts)
{
    constexpr int kOnceReads = 1500;
    HostSettings other = settings;
    std::atomic<bool> done{false};
    std::atomic<int> handOvers{0};
    std::thread host([&] {
        while (!done) {
            driver.SetComInfo(&other.info);
            driver.SetComInfo(&settings.info);
            ++handOvers;
        }
    });

    runWithinTimeLimit(std::chrono::seconds(60), [&] {
        for (int n = 0; n < kOnceReads; ++n) {
            const std::int32_t address = 100 + n % 50 * 3;
            addOnceRead(readVar(n, 6, address, 3));
            int frames = 0;
            int idle = 0; // after five once-reads in a row one call ends the round
            while (calls().size() == static_cast<std::size_t>(n) && frames <= 4 && idle <= 1) {
                if (exchange().sent)
                    ++frames;
                else
                    ++idle;
            }
            ASSERT_EQ(frames, 3) << "once-read " << n;
            ASSERT_EQ(calls().back(), (CallbackCall{kCallbackTag, n, n + 1000, 1}));
            for (std::int32_t a = address; a < address + 3; ++a)
                ASSERT_EQ(imageValue(6, a), valueAt(a)) << "once-read " << n;
        }
    });
    done = true;
    host.join();
    EXPECT_GT(handOvers, 0);
}
