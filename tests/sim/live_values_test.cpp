// SPDX-License-Identifier: MIT
// With live values a poll shows life: the counter at long-word address 0 counts the requests
// received, the bit at type 2 address 0 changes every half second. Without them both stay 0.

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "tests/sim/sim_wire.h"

namespace {
const char *const kCounter = "DA 7E 01 00 00 00 00 00 59 DB";
const char *const kToggle = "DA 4B 00 00 25 DB";
const char *const kNeighbour = "DA 4B 00 01 26 DB";
const char *const kWriteCounter = "DA 7F 01 00 00 00 00 00 0A 00 00 01 F4 5A DB";

SimOptions live(SimFraming framing)
{
    SimOptions options;
    options.framing = framing;
    options.liveValues = true;
    return options;
}

std::string only(const std::vector<std::string> &replies)
{
    return replies.size() == 1 ? replies.front() : "(" + std::to_string(replies.size()) + ")";
}
} // namespace

TEST(LiveValues, OffByDefault)
{
    SimController controller{SimOptions{}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(only(repliesTo(controller, kCounter)), "DA 7E 01 00 00 00 00 59 DB");
        EXPECT_EQ(only(repliesTo(controller, kToggle)), "DA 4B 00 DB");
    }
}

TEST(LiveValues, DelimitedCounterCountsEveryRequestAndHidesWrites)
{
    SimController controller{live(SimFraming::Delimited)};
    EXPECT_EQ(only(repliesTo(controller, kCounter)), "DA 7E 01 00 00 00 01 5A DB");
    EXPECT_EQ(only(repliesTo(controller, kToggle)), "DA 4B 00 DB");
    EXPECT_EQ(only(repliesTo(controller, kWriteCounter)), "DA 7F 59 DB");
    EXPECT_EQ(only(repliesTo(controller, kCounter)), "DA 7E 01 00 00 00 04 5D DB")
        << "fourth request; the write does not show";
    EXPECT_EQ(only(repliesTo(controller, "DA 7E 01 00 00 00 00 01 5A DB")),
              "DA 7E 01 00 00 00 00 59 DB")
        << "address 1 does not count";
}

// Steps of half a period land inside the next half period: sleeps never end early, and the
// later end has 450 ms to spare.
TEST(LiveValues, TheBitChangesEveryHalfSecondInBothVariants)
{
    SimController delimited{live(SimFraming::Delimited)};
    SimController lengthPrefixed{live(SimFraming::LengthPrefixed)};
    const Bytes lengthPrefixedToggle = lengthPrefixedFrame(7, 2, 0, 2);
    for (const char *expected : {"00", "01", "00"}) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(only(repliesTo(delimited, kToggle)), "DA 4B " + std::string(expected) + " DB");
        EXPECT_EQ(only(repliesTo(delimited, kNeighbour)), "DA 4B 00 DB");
        const Bytes reply = bytesOf(only(repliesTo(lengthPrefixed, lengthPrefixedToggle)));
        ASSERT_EQ(reply.size(), 8u);
        EXPECT_EQ(hexOf(Bytes(reply.begin() + 1, reply.begin() + 5)),
                  std::string(expected) + " 00 00 00")
            << "element 0 toggles, element 1 does not";
        std::this_thread::sleep_for(std::chrono::milliseconds(550));
    }
}

TEST(LiveValues, LengthPrefixedCounterIsOnTypes6To8Only)
{
    SimController controller{live(SimFraming::LengthPrefixed)};
    EXPECT_EQ(only(repliesTo(controller, lengthPrefixedFrame(1, 6, 0, 1))),
              "08 00 00 00 01 01 06 10");
    EXPECT_EQ(only(repliesTo(controller, lengthPrefixedFrame(2, 8, 0, 2))),
              "0C 00 00 00 02 00 00 00 00 02 08 18")
        << "address 0 counts, address 1 does not";
    EXPECT_EQ(only(repliesTo(controller, lengthPrefixedFrame(1, 1, 0, 1))), "06 00 00 01 01 08")
        << "type 1 does not toggle";
    EXPECT_EQ(only(repliesTo(controller, lengthPrefixedFrame(1, 5, 0, 1))),
              "08 00 00 00 00 01 05 0E")
        << "types 3-5 do not count";
}
