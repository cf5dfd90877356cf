// SPDX-License-Identifier: MIT
// The serial line's timing model against the arithmetic: characters of start, data, parity
// and stop bits at the baud rate; a reply after the request's last byte and the turnaround,
// its bytes one character apart; requests and replies queued behind the ones before.

#include <gtest/gtest.h>

#include "sim/line_timing.h"

namespace {
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using Clock = SimLine::Clock;

SimLineSettings line(int baud, int dataBits = 8, SimParity parity = SimParity::None,
                     int stopBits = 1)
{
    SimLineSettings settings;
    settings.baud = baud;
    settings.dataBits = dataBits;
    settings.parity = parity;
    settings.stopBits = stopBits;
    return settings;
}

struct FrameCase {
    SimLineSettings settings;
    std::size_t characters;
    int bits;           // a character's
    nanoseconds onLine; // bits * characters / baud, rounded down
};

// 10 + 9 bytes (a delimited long-word read and its reply) at 115200 8N1: 190 bits, 1.649 ms;
// at 9600 19.79 ms. 22 + 404 bytes (a length-prefixed read of 100 words) at 9600 8E1: 4686
// bits, 488.125 ms. 7E2 is 11 bits too, 7N1 9.
const FrameCase kFrames[] = {
    {line(115200), 19, 10, nanoseconds(1649305)},
    {line(9600), 19, 10, nanoseconds(19791666)},
    {line(9600), 1, 10, nanoseconds(1041666)},
    {line(9600, 8, SimParity::Even), 426, 11, nanoseconds(488125000)},
    {line(1200, 8, SimParity::None, 2), 24, 11, milliseconds(220)},
    {line(19200, 7, SimParity::Odd, 2), 10, 11, nanoseconds(5729166)},
    {line(4800, 7), 3, 9, nanoseconds(5625000)},
    {line(115200), 0, 10, nanoseconds(0)},
    {line(0), 19, 10, nanoseconds(0)}, // no line: no time
};

TEST(LineTiming, FramesTakeTheirBitsOverTheBaudRate)
{
    for (const FrameCase &c : kFrames) {
        SCOPED_TRACE(testing::Message()
                     << c.settings.baud << " baud, " << c.characters << " characters");
        EXPECT_EQ(simBitsPerCharacter(c.settings), c.bits);
        EXPECT_EQ(simLineTime(c.settings, c.characters), c.onLine);
    }
}

// 9600 8N1: a character every 1041666.67 ns. A 10-byte request read at t arrives in full at
// t + 10.417 ms; the 9-byte reply starts 1 ms later and its byte k has left k + 1 characters
// after that start, reckoned from the start each time (byte 8 at 9.375 ms, not 9 times a
// rounded character).
TEST(LineTiming, ReplyStartsAfterTheRequestAndTheTurnaroundAndLeavesAtTheLinesPace)
{
    SimLine wire(line(9600));
    const Clock::time_point t{};
    const Clock::time_point end = wire.received(t, 10);
    EXPECT_EQ(end - t, nanoseconds(10416666));
    const Clock::time_point start = wire.replyStart(end, nanoseconds(0), 9);
    EXPECT_EQ(start - end, milliseconds(1));
    EXPECT_EQ(wire.byteDue(start, 0) - start, nanoseconds(1041666));
    EXPECT_EQ(wire.byteDue(start, 8) - start, nanoseconds(9375000));
}

TEST(LineTiming, BytesAndRepliesQueueBehindTheOnesStillOnTheLine)
{
    SimLineSettings settings = line(9600);
    settings.turnaround = microseconds(500);
    SimLine wire(settings);
    const Clock::time_point t{};
    // A request in two pieces, the second read before the first is in: 4 + 6 characters.
    wire.received(t, 4);
    const Clock::time_point end = wire.received(t + milliseconds(1), 6);
    EXPECT_EQ(end - t, nanoseconds(10416666));
    // Read after the line fell quiet, a piece starts when it is read.
    SimLine quiet(settings);
    EXPECT_EQ(quiet.received(t + milliseconds(50), 1) - t, nanoseconds(51041666));

    // Two replies to one request: the second starts when the first is out, a fault delay of
    // the first adds to its own start only.
    const Clock::time_point first = wire.replyStart(end, milliseconds(3), 9);
    EXPECT_EQ(first - end, microseconds(3500));
    const Clock::time_point second = wire.replyStart(end, nanoseconds(0), 9);
    EXPECT_EQ(second - first, nanoseconds(9375000));
}

TEST(LineTiming, WithoutALineARepliesAllAtOnceAfterItsDelay)
{
    SimLine wire(line(0));
    EXPECT_FALSE(wire.emulated());
    const Clock::time_point t{};
    const Clock::time_point end = wire.received(t, 10);
    EXPECT_EQ(end, t);
    const Clock::time_point start = wire.replyStart(end, milliseconds(7), 9); // no turnaround
    EXPECT_EQ(start - t, milliseconds(7));
    EXPECT_EQ(wire.byteDue(start, 8), start);
    // A reply with no delay after a late one does not overtake it.
    EXPECT_EQ(wire.replyStart(end, nanoseconds(0), 9), start);
}
} // namespace
