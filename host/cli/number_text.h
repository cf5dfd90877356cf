#ifndef JETTER_HOST_CLI_NUMBER_TEXT_H
#define JETTER_HOST_CLI_NUMBER_TEXT_H

// Whole numbers as a user types them on the command line or in a tag file: an optional
// minus sign, then decimal digits (or, where a value is meant, 0x and hexadecimal digits). Nothing
// else is accepted, not even blanks, so "12abc" or "1 2" is an error instead of a silent 12 or 0.

#include <QString>

#include <cstdint>
#include <optional>

enum class NumberBase { Decimal, DecimalOrHex };

std::optional<std::int64_t> parseInteger(const QString &text, NumberBase base);

// The number when it lies in [min, max].
std::optional<std::int64_t> parseIntegerIn(const QString &text, std::int64_t min, std::int64_t max,
                                           NumberBase base = NumberBase::Decimal);

// A decimal fraction such as 12.5 in [min, max].
std::optional<double> parseDecimalIn(const QString &text, double min, double max);

#endif
