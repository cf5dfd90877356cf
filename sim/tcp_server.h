// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_TCP_SERVER_H
#define JETTER_SIM_TCP_SERVER_H

// jetter-sim on TCP: listens on commandLine's address, prints "listening HOST:PORT" as the
// first line of standard output (with the port the system picked for port 0) and, with a
// control channel, "control HOST:PORT" as the second, and serves one client at a time
// (sim/link_service.h). A new client replaces the one served: that connection is closed and
// the replacement logged on standard error, so a host that reconnects is not locked out by
// its old connection left half open. The registers outlive clients.

#include "sim/command_line.h"
#include "sim/link_service.h"

// Returns the exit status (sim/exit_status.h): stopped, the link failed, or it could not
// be set up.
int runTcpServer(const SimCommandLine &commandLine, const SimServiceParts &parts);

#endif
