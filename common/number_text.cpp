// SPDX-License-Identifier: MIT
#include "common/number_text.h"

#include <charconv>
#include <limits>

namespace {
// Turns text into numbers, each parser returning none unless the whole text fits its form and
// range. The integer parsers share magnitudeOf, which builds an unsigned value digit by digit;
// parseInteger strips the sign and hex prefix first and applies the sign last. parseDecimalIn
// checks the shape itself, then leaves the conversion to std::from_chars.
bool isDecimalDigit(char c)
{
    return c >= '0' && c <= '9';
}

int digitValue(char c, int base)
{
    if (isDecimalDigit(c))
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// At least one digit of the base and nothing else; none on overflow.
std::optional<std::uint64_t> magnitudeOf(std::string_view digits, int base)
{
    if (digits.empty())
        return std::nullopt;
    const auto radix = static_cast<std::uint64_t>(base);
    std::uint64_t value = 0;
    for (const char c : digits) {
        const int digit = digitValue(c, base);
        if (digit < 0)
            return std::nullopt;
        const auto d = static_cast<std::uint64_t>(digit);
        // Tested before the multiplication because unsigned arithmetic wraps silently. In base 10
        // with value 1844674407370955161, a next digit 5 gives exactly the 64-bit maximum and
        // passes, while a 6 is refused.
        if (value > (std::numeric_limits<std::uint64_t>::max() - d) / radix)
            return std::nullopt;
        value = value * radix + d;
    }
    return value;
}

bool allDecimalDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}
} // namespace

std::optional<std::int64_t> parseInteger(std::string_view text, NumberBase base)
{
    const bool negative = startsWith(text, "-");
    std::string_view digits = negative ? text.substr(1) : text;
    int radix = 10;
    if (base == NumberBase::DecimalOrHex &&
        (startsWith(digits, "0x") || startsWith(digits, "0X"))) {
        // "-0x10" has already lost its sign and loses its prefix here, so "10" in base 16 gives 16
        // and finally -16; a bare "0x" leaves no digits and is refused.
        radix = 16;
        digits = digits.substr(2);
    }
    const std::optional<std::uint64_t> magnitude = magnitudeOf(digits, radix);
    if (!magnitude)
        return std::nullopt;
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!negative)
        return *magnitude <= kLargest ? std::optional<std::int64_t>(*magnitude) : std::nullopt;
    // The negative side reaches one further than the positive: -9223372036854775808 is accepted,
    // 9223372036854775808 is not.
    if (*magnitude > kLargest + 1)
        return std::nullopt;
    // -(m - 1) - 1 stays inside the signed range for m = 2^63 as well.
    return *magnitude == 0 ? 0 : -static_cast<std::int64_t>(*magnitude - 1) - 1;
}

std::optional<std::int64_t> parseIntegerIn(std::string_view text, std::int64_t min,
                                           std::int64_t max, NumberBase base)
{
    const std::optional<std::int64_t> value = parseInteger(text, base);
    if (!value || *value < min || *value > max)
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> parseUnsigned(std::string_view text)
{
    return magnitudeOf(text, 10);
}

std::optional<double> parseDecimalIn(std::string_view text, double min, double max)
{
    const std::string_view number = startsWith(text, "-") ? text.substr(1) : text;
    const std::size_t point = number.find('.');
    // from_chars alone would accept "5." or ".5", so both sides of the point need digits: "12.5"
    // is checked as "12" and "5". Without a point, substr takes the whole number.
    if (!allDecimalDigits(number.substr(0, point)) ||
        (point != std::string_view::npos && !allDecimalDigits(number.substr(point + 1))))
        return std::nullopt;
    double value = 0;
    const char *end = text.data() + text.size();
    const std::from_chars_result read =
        std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (read.ec != std::errc() || read.ptr != end || value < min || value > max)
        return std::nullopt;
    return value;
}
