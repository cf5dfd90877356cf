// SPDX-License-Identifier: MIT
#include "hostcore/tags/tag_value.h"

// Gives the quality at a moment: good and uncertain turn stale from goodUntil on, that instant
// included.
ValueQuality TagValue::qualityAt(Clock::time_point now) const
{
    const bool fresh = quality == ValueQuality::Good || quality == ValueQuality::Uncertain;
    if (fresh && goodUntil && now >= *goodUntil)
        return ValueQuality::Stale;
    return quality;
}
