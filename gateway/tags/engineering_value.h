// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_TAGS_ENGINEERING_VALUE_H
#define JETTER_GATEWAY_TAGS_ENGINEERING_VALUE_H

// A tag's value in the plant's units, and back:
//
//     engineering = raw x scale + offset                 (scale 1, offset 0: the raw value)
//     raw         = round((engineering - offset) / scale), halves away from zero
//
// The engineering value is shown to 15 significant digits, so that 3 x 0.1 reads 0.3 and not
// 0.30000000000000004, then to `decimals` places when the tag asks. A value going the other way
// is refused, with the reason, when it is no finite number or its raw form is outside what the
// tag's wire carries (bits 0 or 1, delimited types 3 to 5 0 to 65535, any other word a signed
// 32-bit number): nothing is cut to fit.

#include <cstdint>
#include <optional>
#include <string>

#include "hostcore/driverapi/wire_framing.h"
#include "hostcore/work/host_tag.h"

struct TagScaling {
    double scale = 1;
    double offset = 0;
    std::optional<int> decimals; // none: not rounded beyond the 15 digits

    // Engineering and raw values are the same numbers.
    bool identity() const { return scale == 1 && offset == 0 && !decimals; }
};

// The raw values a tag's wire carries, both ends included.
struct RawRange {
    std::int64_t lowest;
    std::int64_t highest;
};

RawRange wireRange(const HostTag &tag, WireFraming framing);

double engineeringFromRaw(std::int64_t raw, const TagScaling &scaling);

struct RawConversion {
    bool ok = false;
    std::int64_t raw = 0;
    std::string reason; // when not ok
};

RawConversion rawFromEngineering(double engineering, const TagScaling &scaling, RawRange range);

// A number as short as it reads: 12.5, 0.3, 1234 (no exponent below 1e15).
std::string numberText(double value);

#endif
