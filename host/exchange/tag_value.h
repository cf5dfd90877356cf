// SPDX-License-Identifier: MIT
#ifndef JETTER_HOST_EXCHANGE_TAG_VALUE_H
#define JETTER_HOST_EXCHANGE_TAG_VALUE_H

// A tag's value as the host shows it: the values of its last good read, taken from the image
// as that read finished, so they are the controller's, with the time of that read and how
// far they can be trusted now. The quality goes by the current pass over the tags:
//
// | quality    | when                                                     | text mark |
// |------------|----------------------------------------------------------|-----------|
// | given up   | the tag was given up in this pass (whatever came before) | ?         |
// | stale      | its last good read was in an earlier pass                | ~         |
// | good       | it was read well in this pass                            |           |
// | never read | it never had a good read and was not given up            | -         |
//
// A tag with no good read prints "-" ("-?" when given up), and null in JSON; never 0.

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

using WallClock = std::chrono::system_clock;

enum class ValueQuality { Good, Stale, GivenUp, NeverRead };

struct TagValue {
    std::vector<std::int32_t> values; // empty when the tag never had a good read
    ValueQuality quality = ValueQuality::NeverRead;
    std::optional<WallClock::time_point> lastGood;
};

// The word for a quality in JSON: "good", "stale", "given-up", "never-read".
const char *qualityName(ValueQuality quality);

#endif
