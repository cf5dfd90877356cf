// SPDX-License-Identifier: MIT
#include "cli/reply_timeout.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kControllerMs = 100;
} // namespace

double defaultTimeoutMs(const HostOptions &options, const FrameLengths &longest)
{
    if (!options.serialLine)
        return kDefaultTimeoutMs;
    // 9600 baud, 11 bits a character: 872 characters a second, 1.146 ms each. A
    // length-prefixed read of 100 words, a 22-byte request and a 404-byte reply, spends
    // 488.125 ms on the line: a timeout of 588.125 ms. Rounded up to whole microseconds.
    const double bits =
        static_cast<double>(longest.request + longest.reply) * bitsPerCharacter(options.serial);
    const double wireMs = std::ceil(bits * 1e6 / options.serial.baud) / 1000;
    return std::max(kDefaultTimeoutMs, wireMs + kControllerMs);
}
