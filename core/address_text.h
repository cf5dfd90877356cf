// SPDX-License-Identifier: MIT
#ifndef JETTER_ADDRESS_TEXT_H
#define JETTER_ADDRESS_TEXT_H

#include <QString>

#include <cstdint>
#include <optional>

// A text as a base-10 integer, with QString::toInt's rules: an optional sign and
// surrounding white space are accepted. None for anything else (letters, an empty text,
// blanks inside) and for a value beyond 32 bits.
std::optional<std::int32_t> decimalFromText(const QString &text);

// A start address given as text: its value when that is a decimal number of 0 or more,
// else none. Text that is not a number is refused like a negative address, never read as
// element 0.
std::optional<std::int32_t> addressFromText(const QString &text);

#endif
