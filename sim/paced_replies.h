// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_PACED_REPLIES_H
#define JETTER_SIM_PACED_REPLIES_H

// Writes the controller's replies to a link no sooner than the line lets them out: each reply
// starts after its request's last byte, the turnaround and its fault delay, and each of its
// bytes is written once it would have left entirely (sim/line_timing.h). Bytes due by the
// time a wait ends go out in one write. Without a line a reply goes out whole after its delay.

#include <optional>
#include <vector>

#include "sim/line_timing.h"
#include "sim/link_service.h"
#include "sim/simulated_controller.h"
#include "sim/stop_signal.h"

// Nothing when every reply went out, else why the link ends.
std::optional<LinkEnd> sendPacedReplies(int fd, const std::vector<SimReply> &replies, SimLine &line,
                                        SimLine::Clock::time_point requestEnd,
                                        const SimStopSignal &stop);

// Lets the calling thread's timed waits end on time, for a line's pace.
void keepWaitsPrecise();

// Waits until `deadline` to the nanosecond; false when a stop was requested meanwhile.
bool waitUntilUnlessStopped(SimLine::Clock::time_point deadline, const SimStopSignal &stop);

#endif
