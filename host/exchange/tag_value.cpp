// SPDX-License-Identifier: MIT
#include "exchange/tag_value.h"

const char *qualityName(ValueQuality quality)
{
    switch (quality) {
    case ValueQuality::Good:
        return "good";
    case ValueQuality::Stale:
        return "stale";
    case ValueQuality::GivenUp:
        return "given-up";
    // Leaves the switch, so the last return also serves a value that is none of the enumerators.
    case ValueQuality::NeverRead:
        break;
    }
    return "never-read";
}
