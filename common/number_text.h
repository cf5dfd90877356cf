// SPDX-License-Identifier: MIT
#ifndef JETTER_COMMON_NUMBER_TEXT_H
#define JETTER_COMMON_NUMBER_TEXT_H

// Numbers as a user types them on the command line or in a tag file, read the same way by
// jetter-host, jetter-soak and jetter-sim. Only these forms are taken, with nothing before
// or after them, not even a blank:
//
//     integer   an optional '-', then decimal digits: 0, 42, -7
//     hex       where a value is meant: the same with 0x or 0X before the digits, 0xFF, -0x10
//     fraction  an integer, or one with '.' and decimal digits after it: 12.5
//
// so "12abc", "1 2", "+5", "1e2", ".5" or "0x10" (as a count) are errors, never a silent 12,
// 0 or 100.

#include <cstdint>
#include <optional>
#include <string_view>

enum class NumberBase { Decimal, DecimalOrHex };

// Any 64-bit signed value.
std::optional<std::int64_t> parseInteger(std::string_view text,
                                         NumberBase base = NumberBase::Decimal);

// The number when it lies in [min, max].
std::optional<std::int64_t> parseIntegerIn(std::string_view text, std::int64_t min,
                                           std::int64_t max, NumberBase base = NumberBase::Decimal);

// Decimal digits only, the whole unsigned 64-bit range (a seed).
std::optional<std::uint64_t> parseUnsigned(std::string_view text);

// A decimal fraction such as 12.5 in [min, max].
std::optional<double> parseDecimalIn(std::string_view text, double min, double max);

#endif
