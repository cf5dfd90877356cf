// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_PTY_SERVER_H
#define JETTER_SIM_PTY_SERVER_H

// jetter-sim on a pseudo-terminal, so that a host's serial path runs on a real tty: opens a
// pair, sets it raw, prints "pty /dev/pts/N" as the first line of standard output and serves
// whoever opens that device. jetter-sim keeps the device open itself, so a host may close and
// reopen it without ending the link.

#include "sim/line_timing.h"
#include "sim/simulated_controller.h"
#include "sim/stop_signal.h"

// The replies keep the timing of `line`. Returns the exit status (sim/exit_status.h): stopped, the
// link failed, or it could not be set up.
int runPtyServer(SimController &controller, const SimLineSettings &line, const SimStopSignal &stop);

#endif
