// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_PTY_SERVER_H
#define JETTER_SIM_PTY_SERVER_H

// jetter-sim on a pseudo-terminal, so that a host's serial path runs on a real tty: opens a
// pair, sets it raw, prints "pty /dev/pts/N" as the first line of standard output and serves
// whoever opens that device. jetter-sim keeps the device open itself, so a host may close and
// reopen it without ending the link.

#include "sim/line_timing.h"
#include "sim/link_service.h"

// The replies keep the timing of `line`. Prints "control HOST:PORT" as the second line with a
// control channel. Returns the exit status (sim/exit_status.h): stopped, the link failed, or it
// could not be set up.
int runPtyServer(const SimLineSettings &line, const SimServiceParts &parts);

#endif
