// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_LINKS_REPLY_TIMEOUT_H
#define JETTER_HOSTCORE_LINKS_REPLY_TIMEOUT_H

// The wait for a reply when none is given.

#include "hostcore/driverapi/frame_lengths.h"
#include "hostcore/links/link_settings.h"

constexpr double kDefaultTimeoutMs = 250;

// 250 ms. On a serial line (LinkSettings::serialLine), when it is longer, the time the longest
// request and the longest reply take on the wire at the line's settings plus 100 ms for the
// controller and the line's turnaround: a reply must be able to come in full within the
// timeout. In RS-485 mode, the delays before and after the request on top.
double defaultTimeoutMs(const LinkSettings &link, const FrameLengths &longest);

#endif
