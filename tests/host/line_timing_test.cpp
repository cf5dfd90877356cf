// SPDX-License-Identifier: MIT
// The time an exchange takes on a serial line, as the reply timeout's default and the
// session's line timing count it: the bytes at the line's settings, and in RS-485 mode the
// delays before and after each request.

#include <gtest/gtest.h>

#include "hostcore/exchange/session_settings.h"
#include "hostcore/links/reply_timeout.h"

namespace {
LinkSettings serialLine(int baud, Parity parity, int delayBeforeMs, int delayAfterMs, bool rs485)
{
    LinkSettings link;
    link.kind = LinkKind::Serial;
    link.serialLine = true;
    link.lineTimed = true;
    link.serial.baud = baud;
    link.serial.parity = parity;
    if (rs485)
        link.serial.rs485 = Rs485Settings{true, false, delayBeforeMs, delayAfterMs};
    return link;
}

struct TimeoutCase {
    const char *what;
    LinkSettings link;
    FrameLengths longest;
    double timeoutMs;
};

TEST(LineTiming, TheReplyTimeoutsDefaultAddsTheRs485Delays)
{
    const FrameLengths delimited{10, 9};
    const FrameLengths longRead{22, 404}; // a length-prefixed read of 100 words
    const TimeoutCase cases[] = {
        {"TCP", LinkSettings(), longRead, 250},
        {"9600 8E1, a long read: 488.125 ms on the wire and 100",
         serialLine(9600, Parity::Even, 0, 0, false), longRead, 588.125},
        {"the same in RS-485 mode without delays", serialLine(9600, Parity::Even, 0, 0, true),
         longRead, 588.125},
        {"the same with 5 ms before and 5 after", serialLine(9600, Parity::Even, 5, 5, true),
         longRead, 598.125},
        {"a short read stays at 250, the delays on top",
         serialLine(9600, Parity::None, 20, 30, true), delimited, 300},
    };
    for (const TimeoutCase &c : cases)
        EXPECT_DOUBLE_EQ(defaultTimeoutMs(c.link, c.longest), c.timeoutMs) << c.what;
}

// The exchange loop's guard learns the delays from the session's settings, also on a line
// whose baud rate is not timed.
TEST(LineTiming, TheSessionCarriesTheDelaysToTheLoop)
{
    const SessionSettings timed = sessionSettings(
        DriverSettings(), serialLine(19200, Parity::Even, 2, 3, true), TimingSettings());
    EXPECT_EQ(timed.loop.line.baud, 19200);
    EXPECT_EQ(timed.loop.line.bitsPerCharacter, 11);
    EXPECT_EQ(timed.loop.line.rs485Delays, std::chrono::milliseconds(5));

    LinkSettings untimed = serialLine(9600, Parity::None, 7, 0, true);
    untimed.lineTimed = false;
    const SessionSettings session = sessionSettings(DriverSettings(), untimed, TimingSettings());
    EXPECT_EQ(session.loop.line.baud, 0);
    EXPECT_EQ(session.loop.line.rs485Delays, std::chrono::milliseconds(7));

    const SessionSettings plain = sessionSettings(
        DriverSettings(), serialLine(9600, Parity::None, 0, 0, false), TimingSettings());
    EXPECT_EQ(plain.loop.line.rs485Delays, Clock::duration::zero());
}
} // namespace
