// SPDX-License-Identifier: MIT
#include "gateway/tags/engineering_value.h"

#include <algorithm>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "hostcore/driverapi/data_types.h"
#include "hostcore/driverapi/wire_limits.h"

namespace {
// A double carries 15 significant decimal digits without loss; what lies beyond them is the
// noise of binary fractions (0.1 is not exactly one tenth).
double toFifteenDigits(double value)
{
    // Fifteen digits with sign, point and exponent take at most 22 characters, so the text and its
    // terminator fit in 32.
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return std::strtod(text, nullptr);
}

// Halves away from zero, at `places` decimals.
double roundedTo(double value, int places)
{
    // At one decimal 12.25 becomes 122.5, rounds to 123 and comes back as 12.3; -12.25 gives
    // -12.3.
    const double factor = std::pow(10.0, places);
    return std::round(value * factor) / factor;
}
} // namespace

RawRange wireRange(const HostTag &tag, WireFraming framing)
{
    // Bits are settled first: their range is 0 to 1 under either framing.
    if (isBitType(tag.dataType))
        return {0, 1};
    if (carriesSixteenBits(framing, tag.dataType))
        return {0, kLargestDelimitedShortWord};
    return {INT32_MIN, INT32_MAX};
}

double engineeringFromRaw(std::int64_t raw, const TagScaling &scaling)
{
    const double value = toFifteenDigits(static_cast<double>(raw) * scaling.scale + scaling.offset);
    return scaling.decimals ? roundedTo(value, *scaling.decimals) : value;
}

RawConversion rawFromEngineering(double engineering, const TagScaling &scaling, RawRange range)
{
    RawConversion result;
    if (!std::isfinite(engineering)) {
        result.reason = "the value is not a finite number";
        return result;
    }
    // The quotient to 15 digits first, so that 0.05 / 0.1 is the half it means, then rounded.
    const double quotient =
        std::round(toFifteenDigits((engineering - scaling.offset) / scaling.scale));
    // A negative scale turns the lowest raw value into the highest engineering one, so the text
    // below orders the two ends with min and max: scale -1 over raw 0 to 1 reads -1 to 0.
    const double atLowest = engineeringFromRaw(range.lowest, scaling);
    const double atHighest = engineeringFromRaw(range.highest, scaling);
    const std::string span = " (raw " + std::to_string(range.lowest) + " to " +
                             std::to_string(range.highest) + ": " +
                             numberText(std::min(atLowest, atHighest)) + " to " +
                             numberText(std::max(atLowest, atHighest)) + ")";
    // Written as a negation so that a NaN quotient, as from a scale of 0 and a value equal to the
    // offset, is refused too. It has to come before the cast, which is undefined for a double that
    // 64 bits cannot hold.
    if (!(quotient >= static_cast<double>(range.lowest) &&
          quotient <= static_cast<double>(range.highest))) {
        result.reason = numberText(engineering) + " is outside what the tag carries" + span;
        return result;
    }
    result.ok = true;
    result.raw = static_cast<std::int64_t>(quotient);
    return result;
}

std::string numberText(double value)
{
    // A negative zero goes through the integer here and reads 0, not -0.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        char text[32];
        std::snprintf(text, sizeof text, "%" PRId64, static_cast<std::int64_t>(value));
        return text;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
}
