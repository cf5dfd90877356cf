// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_MAX_AGE_H
#define JETTER_HOSTCORE_EXCHANGE_MAX_AGE_H

// How old a value may grow before it is served stale: the configured maximum age, or three
// times the longest pass of the last minute, at least a second. A pass counts from its start
// to the start of the next one, so with --interval it lasts at least the interval; a tag is
// read once a pass, so a value that is not read again within three passes has missed its
// turn. Before the first pass is over, the time since the first one began stands in for it;
// when passes take longer than a minute, the last one does.
//
// The minute is kept as the longest pass ending in each of its seconds, so the memory and the
// time of a lookup stay the same however many passes a second brings.

#include <array>
#include <cstdint>
#include <optional>

#include "hostcore/exchange/interruptible_wait.h"

class MaxAge {
public:
    explicit MaxAge(std::optional<Clock::duration> configured) : configured_(configured) {}

    void passStarted(Clock::time_point at);
    Clock::duration at(Clock::time_point now) const;

private:
    // The longest pass that ended in one second, counted from the first pass's start.
    struct Second {
        std::int64_t number = -1; // none yet
        Clock::duration longest{0};
    };

    Clock::duration longestInWindow(Clock::time_point now) const;

    std::optional<Clock::duration> configured_;
    std::array<Second, 61> seconds_{}; // the minute's seconds and the one going on
    std::optional<Clock::time_point> firstStart_, lastStart_;
    Clock::duration lastLength_{0};
    // The last lookup's longest pass, good from `cachedFrom_` until a pass ends or one of the
    // seconds it was taken from leaves the window.
    mutable Clock::duration cached_{0};
    mutable Clock::time_point cachedFrom_{Clock::time_point::max()}, cachedUntil_{};
};

#endif
