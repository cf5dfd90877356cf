// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_LINK_SERVICE_H
#define JETTER_SIM_LINK_SERVICE_H

// Serves the link (TCP clients one at a time, or a pseudo-terminal) with the controller, on
// one thread that waits for whatever comes first:
//
//   host --bytes--> read --> controller.receive() --> reply queue, paced by the line --> host
//   a new TCP client     --> replaces the one served (logged)
//   the control channel  --> a command, answered (sim/control_channel.h)
//
// Requests are read as they come, also while replies wait their delay, so a reply is due its
// delay after its own request and after the reply before it, never sooner: a controller that
// answers every request late, in order. Bytes that sit unfinished for kIdleResetMs are
// forgotten (a host that gave up on a frame does not leave the next one waiting behind it).
//
// When the TCP client is replaced or leaves, the replies still waiting go with it, and the
// line is quiet for the next one; with forwardLate they go on to the next client instead, as
// a serial-to-Ethernet converter forwards what its line brings to whoever is connected (bytes
// due while no one is connected are lost). The registers are written to the state file after
// every change when there is one.

#include <string>

#include "sim/control_channel.h"
#include "sim/line_timing.h"
#include "sim/register_file.h"
#include "sim/simulated_controller.h"
#include "sim/stop_signal.h"

constexpr int kIdleResetMs = 1000;

struct SimServiceParts {
    SimController &controller;
    const SimStopSignal &stop;
    SimControl *control;    // null: no control channel
    SimRegisterFile *state; // null: the registers are not kept
};

struct SimLinkSettings {
    SimLineSettings line;     // the serial line whose timing the replies keep
    bool forwardLate = false; // TCP: replies waiting go on to the next client
};

// TCP: serves the clients of `listener` until a stop or a failure to accept; the exit status
// (sim/exit_status.h).
int serveTcpClients(int listener, const SimLinkSettings &settings, const SimServiceParts &parts);

// The primary side of a pseudo-terminal, `fd`, until a stop or a read that fails; the exit
// status. `device` names it in messages.
int servePseudoTerminal(int fd, const std::string &device, const SimLinkSettings &settings,
                        const SimServiceParts &parts);

#endif
