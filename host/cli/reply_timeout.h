// SPDX-License-Identifier: MIT
#ifndef JETTER_HOST_CLI_REPLY_TIMEOUT_H
#define JETTER_HOST_CLI_REPLY_TIMEOUT_H

// The wait for a reply when --timeout is not given.

#include "cli/host_options.h"
#include "driverapi/frame_lengths.h"

constexpr double kDefaultTimeoutMs = 250;

// 250 ms. On a serial line (HostOptions::serialLine), when it is longer, the time the longest
// request and the longest reply take on the wire at the line's settings plus 100 ms for the
// controller and the line's turnaround: a reply must be able to come in full within the timeout.
double defaultTimeoutMs(const HostOptions &options, const FrameLengths &longest);

#endif
