// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_REPLY_QUEUE_H
#define JETTER_SIM_REPLY_QUEUE_H

// The controller's replies on their way out, no sooner than the line lets them: each starts
// after its request's last byte, the turnaround and its fault delay, and not before the reply
// ahead of it is out; each byte goes once it would have left entirely (sim/line_timing.h).
// Without a line a reply goes out whole after its delay. The queue does not wait: its owner
// polls until nextDue() and hands over what is due then.

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "sim/line_timing.h"
#include "sim/simulated_controller.h"

class SimReplyQueue {
public:
    using Clock = SimLine::Clock;

    // Replies to a request whose last byte arrived at `requestEnd`.
    void add(const std::vector<SimReply> &replies, SimLine &line, Clock::time_point requestEnd);

    bool empty() const { return replies_.empty(); }
    // When the next byte is due; none when nothing waits.
    std::optional<Clock::time_point> nextDue(const SimLine &line) const;
    // Moves every byte due by `now` into `bytes`, in order.
    void takeDue(const SimLine &line, Clock::time_point now, std::vector<std::uint8_t> &bytes);
    void clear() { replies_.clear(); }

private:
    struct Outgoing {
        Clock::time_point start;
        std::vector<std::uint8_t> bytes;
        std::size_t sent = 0;
    };

    std::deque<Outgoing> replies_;
};

#endif
