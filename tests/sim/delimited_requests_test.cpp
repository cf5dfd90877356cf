// SPDX-License-Identifier: MIT
// The delimited variant as a host meets it: every request form answered with the reply length
// and value layout the driver decodes, one address space per command group, frames cut by the
// command's length whatever the chunking, and malformed requests left unanswered.

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include "tests/sim/sim_wire.h"

namespace {
struct Exchange {
    const char *what;
    const char *request;
    const char *reply;
};

// One controller, in this order: every read and write form, writes read back through the
// read command of their space.
const Exchange kEveryForm[] = {
    {"G reads bit 209, never written", "DA 47 00 D1 F2 DB", "DA 47 00 DB"},
    {"I sets bit 1 of the H space", "DA 49 00 01 24 DB", "DA 49 23 DB"},
    {"H reads it set", "DA 48 00 01 23 DB", "DA 48 01 DB"},
    {"J clears it", "DA 4A 00 01 25 DB", "DA 4A 24 DB"},
    {"H reads it clear", "DA 48 00 01 23 DB", "DA 48 00 DB"},
    {"L sets K address 300", "DA 4C 01 2C 53 DB", "DA 4C 26 DB"},
    {"K reads it set", "DA 4B 01 2C 52 DB", "DA 4B 01 DB"},
    {"M clears it", "DA 4D 01 2C 54 DB", "DA 4D 27 DB"},
    {"K reads it clear", "DA 4B 01 2C 52 DB", "DA 4B 00 DB"},
    {"R writes 0x1234 to 200", "DA 52 00 00 C8 00 12 34 3A DB", "DA 52 2C DB"},
    {"Q reads 24 bits", "DA 51 00 00 C8 F3 DB", "DA 51 00 12 34 71 DB"},
    {"R writes 16-bit 0xFFFE to 201", "DA 52 00 00 C9 00 FF FE F2 DB", "DA 52 2C DB"},
    {"Q reads the field as sent, not sign-extended", "DA 51 00 00 C9 F4 DB",
     "DA 51 00 FF FE 28 DB"},
    {"R writes the field 80 00 01 to 202", "DA 52 00 00 CA 80 00 01 77 DB", "DA 52 2C DB"},
    {"Q reads all 24 bits back", "DA 51 00 00 CA F5 DB", "DA 51 80 00 01 AC DB"},
    {"7F 0A writes 0x12345678 to 7", "DA 7F 01 00 00 00 00 07 0A 12 34 56 78 61 DB", "DA 7F 59 DB"},
    {"7E reads 32 bits", "DA 7E 01 00 00 00 00 07 60 DB", "DA 7E 01 12 34 56 78 6D DB"},
    {"7F 0B writes -2 to 8", "DA 7F 01 00 00 00 00 08 0B FF FF FF FE 62 DB", "DA 7F 59 DB"},
    {"7E reads -2", "DA 7E 01 00 00 00 00 08 61 DB", "DA 7E 01 FF FF FF FE 54 DB"},
    {"7F 0B overwrites 7, written by 0A, with -70000",
     "DA 7F 01 00 00 00 00 07 0B FF FE EE 90 61 DB", "DA 7F 59 DB"},
    {"7E reads -70000", "DA 7E 01 00 00 00 00 07 60 DB", "DA 7E 01 FF FE EE 90 D4 DB"},
    {"7E at 70000: checksum DB before the end DB", "DA 7E 01 00 00 01 11 70 DB DB",
     "DA 7E 01 00 00 00 00 59 DB"},
    {"7F writes -1 to the last 32-bit address", "DA 7F 01 00 FF FF FF FF 0A FF FF FF FF 56 DB",
     "DA 7F 59 DB"},
    {"7E reads it", "DA 7E 01 00 FF FF FF FF 55 DB", "DA 7E 01 FF FF FF FF 55 DB"},
};

Bytes allRequests()
{
    Bytes stream;
    for (const Exchange &e : kEveryForm) {
        const Bytes request = bytesOf(e.request);
        stream.insert(stream.end(), request.begin(), request.end());
    }
    return stream;
}
} // namespace

TEST(DelimitedRequests, EveryFormGetsItsReplyAndWritesReadBack)
{
    SimController controller{SimOptions{}};
    for (const Exchange &e : kEveryForm) {
        SCOPED_TRACE(e.what);
        EXPECT_EQ(repliesTo(controller, e.request), std::vector<std::string>{e.reply});
    }
    const SimCounters &c = controller.counters();
    EXPECT_EQ(c.requests, std::size(kEveryForm));
    EXPECT_EQ(c.replies, std::size(kEveryForm));
    EXPECT_EQ(c.writes, 11u);
    EXPECT_EQ(c.malformed, 0u);
}

// The whole sequence in chunks of every size from one byte to all at once.
class DelimitedChunking : public ::testing::TestWithParam<std::size_t> {};

TEST_P(DelimitedChunking, RepliesDoNotDependOnHowTheBytesArrive)
{
    const Bytes stream = allRequests();
    SimController controller{SimOptions{}};
    std::vector<std::string> replies;
    for (std::size_t at = 0; at < stream.size(); at += GetParam()) {
        const Bytes chunk(
            stream.begin() + static_cast<std::ptrdiff_t>(at),
            stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + GetParam())));
        for (const std::string &reply : repliesTo(controller, chunk))
            replies.push_back(reply);
    }
    ASSERT_EQ(replies.size(), std::size(kEveryForm));
    for (std::size_t i = 0; i < replies.size(); ++i)
        EXPECT_EQ(replies[i], kEveryForm[i].reply) << kEveryForm[i].what;
    EXPECT_EQ(controller.counters().malformed, 0u);
}

INSTANTIATE_TEST_SUITE_P(ChunkSizes, DelimitedChunking,
                         ::testing::Values(1u, 2u, 3u, 5u, 9u, 14u, 1000u));

TEST(DelimitedRequests, CommandGroupsKeepSeparateSpaces)
{
    SimController controller{SimOptions{}};
    repliesTo(controller, "DA 49 00 05 28 DB");                            // I: H space 5 on
    repliesTo(controller, "DA 4C 00 07 2D DB");                            // L: K space 7 on
    repliesTo(controller, "DA 7F 01 00 00 00 00 09 0A 00 00 00 01 63 DB"); // 7F: 9 = 1
    repliesTo(controller, "DA 52 00 00 09 00 00 05 3A DB");                // R: 9 = 5

    EXPECT_EQ(repliesTo(controller, "DA 47 00 05 26 DB"), std::vector<std::string>{"DA 47 00 DB"});
    EXPECT_EQ(repliesTo(controller, "DA 4B 00 05 2A DB"), std::vector<std::string>{"DA 4B 00 DB"});
    EXPECT_EQ(repliesTo(controller, "DA 48 00 07 29 DB"), std::vector<std::string>{"DA 48 00 DB"});
    EXPECT_EQ(repliesTo(controller, "DA 51 00 00 09 34 DB"),
              std::vector<std::string>{"DA 51 00 00 05 30 DB"});
    EXPECT_EQ(repliesTo(controller, "DA 7E 01 00 00 00 00 09 62 DB"),
              std::vector<std::string>{"DA 7E 01 00 00 00 01 5A DB"});
}

TEST(DelimitedRequests, A0xDBInsideAFrameDoesNotCutIt)
{
    SimController controller{SimOptions{}};
    // Address 70000 ends in 70; the checksum is DB. Split right after that first DB.
    EXPECT_TRUE(repliesTo(controller, "DA 7E 01 00 00 01 11 70 DB").empty());
    EXPECT_EQ(repliesTo(controller, "DB DA 47 00 D1 F2 DB"),
              (std::vector<std::string>{"DA 7E 01 00 00 00 00 59 DB", "DA 47 00 DB"}));
    EXPECT_EQ(controller.counters().malformed, 0u);
}

struct DelimitedJunkCase {
    const char *what;
    const char *bytes;
};

const DelimitedJunkCase kDelimitedJunk[] = {
    {"bad checksum", "DA 47 00 D1 F3 DB"},
    {"unknown command", "DA 99 00 01 74 DB"},
    {"garbage without a start byte", "00 11 22 47 DB"},
    {"end byte missing", "DA 47 00 D1 F2 00"},
    {"7F with an unknown sub-code", "DA 7F 01 00 00 00 00 07 0C 12 34 56 78 61 DB"},
    {"7E without its 01 00", "DA 7E 02 00 00 00 00 07 61 DB"},
    {"a read of 7F length", "DA 7F 01 00 00 00 00 07 60 DB"},
};

std::ostream &operator<<(std::ostream &out, const DelimitedJunkCase &junk)
{
    return out << junk.what << ": " << junk.bytes;
}

class DelimitedJunk : public ::testing::TestWithParam<DelimitedJunkCase> {};

TEST_P(DelimitedJunk, IsCountedOnceUnansweredAndTheNextFrameIsServed)
{
    SimController controller{SimOptions{}};
    Bytes stream = bytesOf(GetParam().bytes);
    const Bytes good = bytesOf("DA 4B 01 2C 52 DB");
    stream.insert(stream.end(), good.begin(), good.end());

    EXPECT_EQ(repliesTo(controller, stream), std::vector<std::string>{"DA 4B 00 DB"});
    EXPECT_EQ(controller.counters().malformed, 1u);
    EXPECT_EQ(controller.counters().requests, 1u);
    EXPECT_EQ(controller.counters().writes, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, DelimitedJunk, ::testing::ValuesIn(kDelimitedJunk),
                         [](const ::testing::TestParamInfo<DelimitedJunkCase> &p) {
                             return caseName(p.param.what);
                         });

TEST(DelimitedRequests, ResetForgetsAPartFrameThatWouldSwallowTheNextOne)
{
    SimController controller{SimOptions{}};
    EXPECT_TRUE(repliesTo(controller, "DA 7E 01").empty());
    controller.resetInput();
    EXPECT_EQ(repliesTo(controller, "DA 47 00 D1 F2 DB"), std::vector<std::string>{"DA 47 00 DB"});
    EXPECT_EQ(controller.counters().malformed, 1u);

    controller.resetInput();
    EXPECT_EQ(controller.counters().malformed, 1u) << "nothing was pending";
}
