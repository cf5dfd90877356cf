// SPDX-License-Identifier: MIT
// A tag's engineering value from its raw value and back: the scaling rule, rounding at the
// halves, and the refusals at each edge of what the tag's wire carries.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gateway/tags/engineering_value.h"

namespace {
// Checks the arithmetic between a tag's raw integer and its engineering value in both directions,
// without running the gateway. Tables of cases go through engineeringFromRaw and
// rawFromEngineering; the second also takes the range of raw values allowed and answers with a raw
// value or a reason. The range itself comes from the tag's type and the framing through wireRange,
// which is tested apart from the conversions with tags built here.
HostTag tagOfType(std::int32_t dataType)
{
    return {QStringLiteral("t"), dataType, QStringLiteral("100"), 100, 1, QString(), std::nullopt};
}

// Both ends belong to the range: the cases below accept 2147483647 and 65535 themselves and refuse
// the next raw value.
constexpr RawRange kInt32{INT32_MIN, INT32_MAX};
constexpr RawRange kSixteenBits{0, 65535};

struct ToEngineering {
    std::int64_t raw;
    double scale, offset;
    // No value means no rounding to places, which differs from 0, rounding to a whole number: 7
    // with offset 0.4 is 7.4, and with 0 decimals it becomes 7.
    std::optional<int> decimals;
    double engineering;
};

TEST(EngineeringValue, FromRawIsRawTimesScalePlusOffsetToFifteenDigitsThenDecimals)
{
    // Traced: 1000 x 0.001 - 273.15 is -272.15. INT32_MIN with scale -1 gives 2147483648, one more
    // than an int32 holds, so the result has to be a double.
    const ToEngineering cases[] = {
        {1234, 1, 0, std::nullopt, 1234},
        {125, 0.1, 0, std::nullopt, 12.5},
        {3, 0.1, 0, std::nullopt, 0.3}, // not 0.30000000000000004
        {-7, 0.5, 10, std::nullopt, 6.5},
        {1000, 0.001, -273.15, std::nullopt, -272.15},
        {12345, 0.01, 0, 1, 123.5}, // 123.45 to one place, the half away from zero
        {-12345, 0.01, 0, 1, -123.5},
        {2, 1.0 / 3, 0, 2, 0.67},
        {7, 1, 0.4, 0, 7},
        {INT32_MAX, 1, 0, std::nullopt, 2147483647.0},
        {INT32_MIN, -1, 0, std::nullopt, 2147483648.0},
        {65535, 0.1, 0, std::nullopt, 6553.5},
    };
    for (const ToEngineering &c : cases) {
        const TagScaling scaling{c.scale, c.offset, c.decimals};
        EXPECT_DOUBLE_EQ(engineeringFromRaw(c.raw, scaling), c.engineering)
            << c.raw << " x " << c.scale << " + " << c.offset;
    }
}

// Either raw or reason counts, never both: a null reason marks a case that must be accepted.
struct ToRaw {
    double engineering, scale, offset;
    RawRange range;
    std::int64_t raw;   // when it fits
    const char *reason; // when refused: the start of the reason
};

TEST(EngineeringValue, ToRawRoundsHalvesAwayFromZeroAndRefusesWhatTheWireCannotCarry)
{
    // The way back takes the offset off first: (6.5 - 10) / 0.5 is -7. Rounding comes before the
    // range check, so 2147483647.4 still fits and 2147483647.5 does not. A negative scale turns
    // the range round: raw 0 to 65535 at -0.5 is named as -32767.5 to 0, lower end first.
    const ToRaw cases[] = {
        {12.5, 0.1, 0, kInt32, 125, nullptr},
        {0.05, 0.1, 0, kInt32, 1, nullptr},   // exactly the half
        {0.15, 0.1, 0, kInt32, 2, nullptr},   // 1.4999999999999998 in binary: still the half
        {-0.05, 0.1, 0, kInt32, -1, nullptr}, // away from zero below it too
        {-0.25, 0.1, 0, kInt32, -3, nullptr},
        {2.5, 1, 0, kInt32, 3, nullptr},
        {-2.5, 1, 0, kInt32, -3, nullptr},
        {2.49, 1, 0, kInt32, 2, nullptr},
        {6.5, 0.5, 10, kInt32, -7, nullptr},
        {-272.15, 0.001, -273.15, kInt32, 1000, nullptr},
        {2147483647, 1, 0, kInt32, INT32_MAX, nullptr},
        {-2147483648.0, 1, 0, kInt32, INT32_MIN, nullptr},
        {2147483647.4, 1, 0, kInt32, INT32_MAX, nullptr},
        {2147483647.5, 1, 0, kInt32, 0,
         "2147483647.5 is outside what the tag carries (raw "
         "-2147483648 to 2147483647: -2147483648 to 2147483647)"},
        {-2147483648.5, 1, 0, kInt32, 0, "-2147483648.5 is outside"},
        {6553.5, 0.1, 0, kSixteenBits, 65535, nullptr},
        {6553.55, 0.1, 0, kSixteenBits, 0,
         "6553.55 is outside what the tag carries (raw 0 to 65535: 0 to 6553.5)"},
        {-0.04, 0.1, 0, kSixteenBits, 0, nullptr}, // -0.4 rounds to 0, which fits
        {-0.05, 0.1, 0, kSixteenBits, 0, "-0.05 is outside"},
        {1, 1, 0, {0, 1}, 1, nullptr},
        {2, 1, 0, {0, 1}, 0, "2 is outside what the tag carries (raw 0 to 1: 0 to 1)"},
        {-10, -0.5, 0, kSixteenBits, 20, nullptr},
        {10, -0.5, 0, kSixteenBits, 0,
         "10 is outside what the tag carries (raw 0 to 65535: "
         "-32767.5 to 0)"},
        {1e300, 1, 0, kInt32, 0, "1e+300 is outside"},
        {std::numeric_limits<double>::quiet_NaN(), 1, 0, kInt32, 0,
         "the value is not a finite number"},
        {std::numeric_limits<double>::infinity(), 1, 0, kInt32, 0,
         "the value is not a finite number"},
    };
    for (const ToRaw &c : cases) {
        // The decimals are left empty, as these cases are about scale, offset and range.
        const RawConversion got =
            rawFromEngineering(c.engineering, {c.scale, c.offset, {}}, c.range);
        if (c.reason == nullptr) {
            EXPECT_TRUE(got.ok) << c.engineering << ": " << got.reason;
            EXPECT_EQ(got.raw, c.raw) << c.engineering;
        } else {
            EXPECT_FALSE(got.ok) << c.engineering << " gave " << got.raw;
            // Compares the start only, so a case may give the whole reason or just its first
            // words.
            EXPECT_EQ(got.reason.rfind(c.reason, 0), 0u) << got.reason;
        }
    }
}

// Over the delimited wire types 3 and 5 carry 16 bits without a sign, while the length-prefixed
// one gives type 3 the full signed 32 bits. Bits end at 1 in both.
TEST(EngineeringValue, TheWireRangeIsThatOfTheTagsTypeAndVariant)
{
    EXPECT_EQ(wireRange(tagOfType(1), WireFraming::Delimited).highest, 1);
    EXPECT_EQ(wireRange(tagOfType(2), WireFraming::LengthPrefixed).highest, 1);
    EXPECT_EQ(wireRange(tagOfType(3), WireFraming::Delimited).highest, 65535);
    EXPECT_EQ(wireRange(tagOfType(5), WireFraming::Delimited).lowest, 0);
    EXPECT_EQ(wireRange(tagOfType(3), WireFraming::LengthPrefixed).lowest, INT32_MIN);
    EXPECT_EQ(wireRange(tagOfType(6), WireFraming::Delimited).highest, INT32_MAX);
}

TEST(EngineeringValue, NumbersReadAsShortAsTheyAre)
{
    EXPECT_EQ(numberText(12.5), "12.5");
    EXPECT_EQ(numberText(1234), "1234");
    EXPECT_EQ(numberText(-2147483648.0), "-2147483648");
    // In binary 0.1 * 3 is 0.30000000000000004; the text must not show that tail.
    EXPECT_EQ(numberText(0.1 * 3), "0.3");
}
} // namespace
