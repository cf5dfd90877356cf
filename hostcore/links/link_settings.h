// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_LINKS_LINK_SETTINGS_H
#define JETTER_HOSTCORE_LINKS_LINK_SETTINGS_H

// The link to the controller as a program's command line or configuration chose it: a plain
// record that the link factory (hostcore/links/link_factory.h) turns into a link. The core
// never sees how a value was spelled.

#include <QString>

#include <cstdint>

#include "hostcore/links/serial_settings.h"

enum class LinkKind { InProcess, Tcp, Serial };

// The simulated controller that the built-in link holds: its faults and live values. Each
// percentage is from 0 (never) to 100 (every reply); a reply meets at most one fault.
struct BuiltInController {
    double dropPercent = 0;
    double shortPercent = 0;
    double garbagePercent = 0;
    double corruptPercent = 0;
    int delayMs = 0;
    int deadStation = -1;   // length-prefixed: requests to this station get no reply
    std::uint64_t seed = 1; // every random choice comes from it
    bool liveValues = false;
    bool recordServed = false; // keep a record of every request served (the soak's checker)
};

struct LinkSettings {
    LinkKind kind = LinkKind::InProcess;
    QString tcpHost;
    std::uint16_t tcpPort = 0;
    SerialSettings serial;
    // The link is timed as a serial line at `serial`'s settings: a serial link, or the baud
    // given with TCP (a converter to a line) or with the built-in controller, which then
    // keeps the line's timing.
    bool serialLine = false;
    // The baud rate was given: the line's own rate, so that a reply sooner than its bytes could
    // cross the line is known for an earlier request's (hostcore/exchange/late_replies.h).
    bool lineTimed = false;
    double turnaroundMs = 1; // the built-in controller's time from a request to its reply
    BuiltInController builtIn;
};

#endif
