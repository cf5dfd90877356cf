// SPDX-License-Identifier: MIT
// The number reading that jetter-host, jetter-soak and jetter-sim share: the forms it takes,
// the ones it refuses however close they come, and the edges of the 64-bit ranges.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "common/number_text.h"

namespace {
struct IntegerCase {
    const char *text;
    NumberBase base;
    std::optional<std::int64_t> value; // none: refused
};

constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

// clang-format off
const IntegerCase kIntegers[] = {
    {"0", NumberBase::Decimal, 0},
    {"42", NumberBase::Decimal, 42},
    {"-7", NumberBase::Decimal, -7},
    {"-0", NumberBase::Decimal, 0},
    {"007", NumberBase::Decimal, 7},
    {"9223372036854775807", NumberBase::Decimal, kMax64},
    {"-9223372036854775808", NumberBase::Decimal, kMin64},
    {"9223372036854775808", NumberBase::Decimal, std::nullopt},
    {"-9223372036854775809", NumberBase::Decimal, std::nullopt},
    {"99999999999999999999999", NumberBase::Decimal, std::nullopt},
    {"", NumberBase::Decimal, std::nullopt},
    {"-", NumberBase::Decimal, std::nullopt},
    {"+5", NumberBase::Decimal, std::nullopt},
    {" 5", NumberBase::Decimal, std::nullopt},
    {"5 ", NumberBase::Decimal, std::nullopt},
    {"\t5", NumberBase::Decimal, std::nullopt},
    {"12abc", NumberBase::Decimal, std::nullopt},
    {"1e2", NumberBase::Decimal, std::nullopt},
    {"1.0", NumberBase::Decimal, std::nullopt},
    {"--5", NumberBase::Decimal, std::nullopt},
    {"0x10", NumberBase::Decimal, std::nullopt},
    {"0x10", NumberBase::DecimalOrHex, 16},
    {"0XfF", NumberBase::DecimalOrHex, 255},
    {"-0x10", NumberBase::DecimalOrHex, -16},
    {"0xFFFFFFFF", NumberBase::DecimalOrHex, 0xFFFFFFFF},
    {"0x", NumberBase::DecimalOrHex, std::nullopt},
    {"0xG", NumberBase::DecimalOrHex, std::nullopt},
    {"ff", NumberBase::DecimalOrHex, std::nullopt},
    {"0x8000000000000000", NumberBase::DecimalOrHex, std::nullopt},
};
// clang-format on

TEST(NumberText, IntegersTakeOnlyTheirOwnForm)
{
    for (const IntegerCase &c : kIntegers)
        EXPECT_EQ(parseInteger(c.text, c.base), c.value) << "'" << c.text << "'";
}

TEST(NumberText, RangeIsInclusive)
{
    EXPECT_EQ(parseIntegerIn("1", 1, 3), 1);
    EXPECT_EQ(parseIntegerIn("3", 1, 3), 3);
    EXPECT_EQ(parseIntegerIn("0", 1, 3), std::nullopt);
    EXPECT_EQ(parseIntegerIn("4", 1, 3), std::nullopt);
    EXPECT_EQ(parseIntegerIn("-1", 0, 3), std::nullopt);
}

TEST(NumberText, UnsignedCoversTheWhole64BitRange)
{
    EXPECT_EQ(parseUnsigned("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(parseUnsigned("0"), 0u);
    for (const char *refused : {"18446744073709551616", "-1", "-0", "+1", "", "1 ", "0x1"})
        EXPECT_EQ(parseUnsigned(refused), std::nullopt) << "'" << refused << "'";
}

struct FractionCase {
    const char *text;
    std::optional<double> value; // in [0, 100]; none: refused
};

// clang-format off
const FractionCase kFractions[] = {
    {"0", 0}, {"100", 100}, {"12.5", 12.5}, {"1.50", 1.5}, {"0.001", 0.001}, {"100.0", 100},
    {"100.01", std::nullopt}, {"-0.5", std::nullopt},
    {"1e2", std::nullopt}, {"1E1", std::nullopt}, {"0x10", std::nullopt}, {"+5", std::nullopt},
    {" 5", std::nullopt}, {"5 ", std::nullopt}, {".5", std::nullopt}, {"5.", std::nullopt},
    {"1.2.3", std::nullopt}, {"", std::nullopt}, {".", std::nullopt}, {"inf", std::nullopt},
    {"nan", std::nullopt}, {"1,5", std::nullopt}, {"-", std::nullopt},
};
// clang-format on

TEST(NumberText, FractionsArePlainDecimals)
{
    for (const FractionCase &c : kFractions)
        EXPECT_EQ(parseDecimalIn(c.text, 0, 100), c.value) << "'" << c.text << "'";
    EXPECT_EQ(parseDecimalIn("-2.25", -5, 5), -2.25);
}

// A text is read up to its end and no further: a view into a longer string stops where it
// stops.
TEST(NumberText, ReadsTheViewNotTheStringBehindIt)
{
    const std::string text = "12.5e3";
    EXPECT_EQ(parseDecimalIn(std::string_view(text).substr(0, 4), 0, 100), 12.5);
    EXPECT_EQ(parseInteger(std::string_view(text).substr(0, 2)), 12);
}
} // namespace
