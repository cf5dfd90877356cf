// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_LOG_LOG_THROTTLE_H
#define JETTER_GATEWAY_LOG_LOG_THROTTLE_H

// A message that may come many times a second (a client turned away, no descriptor for a
// new connection) logged at most once an interval: the first at once, a later one once the
// interval has passed, with how many were left out meanwhile. One thread uses it.

#include <chrono>
#include <string>

class LogThrottle {
public:
    using Clock = std::chrono::steady_clock;

    explicit LogThrottle(Clock::duration interval) : interval_(interval) {}

    // Whether this occurrence is logged; `leftOut` is then " (N more since the last)", or
    // empty when none was left out.
    bool due(Clock::time_point now, std::string &leftOut);

private:
    Clock::duration interval_;
    Clock::time_point last_{};
    bool logged_ = false;
    long leftOut_ = 0;
};

#endif
