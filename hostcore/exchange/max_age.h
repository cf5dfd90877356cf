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
// The passes of the last minute are kept as a falling staircase: a pass is dropped once a
// later one is at least as long, since that one outlasts it in the window. The longest is
// the first that has not left the window, so a tag's read costs the same with a pass of one
// tag, thousands of them a minute, as with a pass of thousands of tags.

#include <cstddef>
#include <optional>
#include <vector>

#include "hostcore/exchange/interruptible_wait.h"

class MaxAge {
public:
    explicit MaxAge(std::optional<Clock::duration> configured) : configured_(configured) {}

    void passStarted(Clock::time_point at);
    Clock::duration at(Clock::time_point now) const;

private:
    struct Pass {
        Clock::time_point ended;
        Clock::duration length;
    };

    std::optional<Clock::duration> configured_;
    // Lengths falling from front_ to the back; the entries before front_ have gone. A vector
    // whose front moves, compacted once half of it is gone: no allocation once it has room.
    std::vector<Pass> longest_;
    std::size_t front_ = 0;
    mutable std::size_t expired_ = 0; // entries from front_ on that have left the window
    mutable Clock::time_point lastQuery_;
    std::optional<Clock::time_point> firstStart_, lastStart_;
    Clock::duration lastLength_{0};
};

#endif
