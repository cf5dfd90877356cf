// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_LINE_TIMING_H
#define JETTER_SIM_LINE_TIMING_H

// The timing of a serial line, for a simulated controller reached over a pseudo-terminal, TCP
// or in process that is to answer no sooner than a real line would let it:
//
//   request  |<- n characters ->|<- turnaround ->|<- m characters of the reply ->|
//            bytes read          last byte in     reply starts                    last byte out
//
// A character is a start bit, the data bits, a parity bit when the line has one and the stop
// bits: 8N1 is 10 bits, at 9600 baud 1.0417 ms a character. Every time is absolute: byte k of a
// reply is due k + 1 characters after the reply starts, worked out from that start, so a late
// wake-up for one byte delays no byte after it.
//
// Without a baud rate (0) there is no line: a reply starts when its request was read, plus its
// fault delay, and all its bytes are due at once.

#include <chrono>
#include <cstddef>

enum class SimParity { None, Even, Odd };

struct SimLineSettings {
    int baud = 0; // 0: no line
    int dataBits = 8;
    SimParity parity = SimParity::None;
    int stopBits = 1;
    // From the request's last byte to the reply's first: the controller's own time.
    std::chrono::nanoseconds turnaround = std::chrono::milliseconds(1);
};

// The bits one character takes: 10 for 8N1, 11 for 8E1 or 8N2.
int simBitsPerCharacter(const SimLineSettings &settings);

// The time `characters` take on the line, in whole nanoseconds rounded down; 0 without a line.
std::chrono::nanoseconds simLineTime(const SimLineSettings &settings, std::size_t characters);

// The two directions of one line: requests come in on one, replies go out on the other, each
// busy until its last character has passed. Not thread-safe: one link thread uses it.
class SimLine {
public:
    using Clock = std::chrono::steady_clock;

    explicit SimLine(const SimLineSettings &settings) : settings_(settings) {}

    bool emulated() const { return settings_.baud > 0; }
    const SimLineSettings &settings() const { return settings_; }

    // `size` request bytes were read at `readAt`: when the last of them has arrived. Bytes read
    // while earlier ones are still on the line queue up behind them.
    Clock::time_point received(Clock::time_point readAt, std::size_t size);

    // A reply of `size` bytes to a request whose last byte arrived at `requestEnd`, sent `delay`
    // late: when it starts. It waits for the reply before it to be out entirely.
    Clock::time_point replyStart(Clock::time_point requestEnd, std::chrono::nanoseconds delay,
                                 std::size_t size);

    // When byte `index` (from 0) of a reply that started at `start` has left entirely.
    Clock::time_point byteDue(Clock::time_point start, std::size_t index) const
    {
        return start + (emulated() ? simLineTime(settings_, index + 1) : Clock::duration::zero());
    }

private:
    SimLineSettings settings_;
    Clock::time_point receiving_; // the last request byte in
    Clock::time_point sending_;   // the last reply byte out
};

#endif
