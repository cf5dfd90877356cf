// SPDX-License-Identifier: MIT
#include "hostcore/exchange/session_settings.h"

#include "hostcore/links/reply_timeout.h"

namespace {
// Milliseconds as the settings give them, to the clock's own unit.
Clock::duration fromMilliseconds(double ms)
{
    // Fractions of a millisecond survive: 1.5 ms is still 1.5 here, and the cast only cuts off,
    // toward zero, what is finer than the clock's tick.
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double, std::milli>(ms));
}
} // namespace

SessionSettings sessionSettings(const DriverSettings &driver, const LinkSettings &link,
                                const TimingSettings &timing)
{
    SessionSettings settings;
    settings.driver = driver;
    settings.loop.timeout = fromMilliseconds(timing.timeoutMs.value_or(kDefaultTimeoutMs));
    settings.loop.gap = fromMilliseconds(timing.gapMs);
    settings.loop.interval = fromMilliseconds(timing.intervalMs);
    settings.loop.reconnectMax = fromMilliseconds(timing.reconnectMaxMs);
    if (link.lineTimed)
        settings.loop.line = {link.serial.baud, bitsPerCharacter(link.serial)};
    // Set after the line above, which assigns the whole line record and would wipe delays stored
    // earlier.
    settings.loop.line.rs485Delays = std::chrono::milliseconds(rs485DelaysMs(link.serial));
    // Without a maximum age the loop's own default stays in place.
    if (timing.maxAgeMs)
        settings.loop.maxAge = fromMilliseconds(*timing.maxAgeMs);
    return settings;
}
