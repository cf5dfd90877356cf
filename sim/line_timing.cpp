// SPDX-License-Identifier: MIT
#include "sim/line_timing.h"

#include <algorithm>
#include <cstdint>

// Converts character counts into time on a serial line and keeps two running clocks, one per
// direction, so that bytes queue behind earlier ones. A request's end from received() is what
// replyStart() builds on.
int simBitsPerCharacter(const SimLineSettings &settings)
{
    return 1 + settings.dataBits + (settings.parity == SimParity::None ? 0 : 1) + settings.stopBits;
}

std::chrono::nanoseconds simLineTime(const SimLineSettings &settings, std::size_t characters)
{
    // Zero or negative baud takes no time, which also keeps the division below from a zero
    // divisor.
    if (settings.baud <= 0)
        return std::chrono::nanoseconds::zero();
    // 64 bits hold 1e9 ns times 12 bits times 7e8 characters: far more than any frame.
    const std::int64_t bits = static_cast<std::int64_t>(characters) * simBitsPerCharacter(settings);
    // Multiplying first keeps the fraction: 10 characters of 10 bits at 9600 baud give 10416666
    // ns, rounded down.
    return std::chrono::nanoseconds(bits * 1000000000 / settings.baud);
}

SimLine::Clock::time_point SimLine::received(Clock::time_point readAt, std::size_t size)
{
    // Bytes read while earlier ones still occupy the line start after them; on an idle line they
    // start at readAt.
    receiving_ = std::max(receiving_, readAt) + simLineTime(settings_, size);
    return receiving_;
}

SimLine::Clock::time_point SimLine::replyStart(Clock::time_point requestEnd,
                                               std::chrono::nanoseconds delay, std::size_t size)
{
    const auto turnaround = emulated() ? settings_.turnaround : std::chrono::nanoseconds::zero();
    // A reply never starts before the previous one has left the line, however short its own delay.
    const Clock::time_point start = std::max(requestEnd + turnaround + delay, sending_);
    sending_ = start + simLineTime(settings_, size);
    return start;
}
