// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_TAGS_TAG_VALUE_H
#define JETTER_HOSTCORE_TAGS_TAG_VALUE_H

// A tag's value as the host shows it: the values of its last good read, taken from the image
// as that read finished, so they are the controller's, with the time of that read and how
// far they can be trusted now (exchange/quality_table.h). A good or uncertain value turns
// stale once its maximum age has passed: `goodUntil` says when, on the monotonic clock, so
// that whoever holds a copy can tell without asking the exchange loop.
//
// A tag with no good read prints "-" ("-?" when given up), and null in JSON; never 0.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "hostcore/exchange/interruptible_wait.h"
#include "hostcore/tags/quality_table.h"

using WallClock = std::chrono::system_clock;

struct TagValue {
    std::vector<std::int32_t> values; // empty when the tag never had a good read
    ValueQuality quality = ValueQuality::NeverRead;
    std::optional<WallClock::time_point> lastGood;
    std::optional<Clock::time_point> goodUntil; // none: no maximum age

    // The quality at `now`: good and uncertain values older than their maximum age are stale.
    ValueQuality qualityAt(Clock::time_point now) const;
};

#endif
