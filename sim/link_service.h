// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_LINK_SERVICE_H
#define JETTER_SIM_LINK_SERVICE_H

// Serves one open link (a TCP connection or a pseudo-terminal) with the controller:
//
//   host --bytes--> read --> controller.receive() --> paced by the line --> write reply --> host
//
// Bytes that sit unfinished for kIdleResetMs are forgotten (a host that gave up on a frame
// does not leave the next one waiting behind it). A TCP link is served while no other client
// waits on the listener: the newer one replaces it.

#include "sim/line_timing.h"
#include "sim/simulated_controller.h"
#include "sim/stop_signal.h"

enum class LinkEnd {
    PeerLeft, // the peer closed the link or a write to it failed
    Replaced, // another client waits on the listener
    Stopped,  // SIGINT or SIGTERM
    Failed,   // a read error
};

constexpr int kIdleResetMs = 1000;

// `line`: the serial line whose timing the replies keep (sim/paced_replies.h). `listener`: the
// listening socket whose next client replaces this link; -1 for none.
LinkEnd serveLink(int fd, SimController &controller, const SimLineSettings &line,
                  const SimStopSignal &stop, int listener = -1);

#endif
