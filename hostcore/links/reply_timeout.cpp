// SPDX-License-Identifier: MIT
#include "hostcore/links/reply_timeout.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kControllerMs = 100;
} // namespace

double defaultTimeoutMs(const LinkSettings &link, const FrameLengths &longest)
{
    if (!link.serialLine)
        return kDefaultTimeoutMs;
    // 9600 baud, 11 bits a character: 872 characters a second, 1.146 ms each. A
    // length-prefixed read of 100 words, a 22-byte request and a 404-byte reply, spends
    // 488.125 ms on the line: a timeout of 588.125 ms. Rounded up to whole microseconds.
    // RS-485 delays of 5 ms before and 5 ms after the request make it 598.125 ms.
    const double bits =
        static_cast<double>(longest.request + longest.reply) * bitsPerCharacter(link.serial);
    const double wireMs = std::ceil(bits * 1e6 / link.serial.baud) / 1000;
    return std::max(kDefaultTimeoutMs, wireMs + kControllerMs) + rs485DelaysMs(link.serial);
}
