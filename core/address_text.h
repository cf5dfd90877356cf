// SPDX-License-Identifier: MIT
#ifndef JETTER_ADDRESS_TEXT_H
#define JETTER_ADDRESS_TEXT_H

#include <QString>

#include <cstdint>
#include <optional>

namespace address_text_detail {
// Up to nine digits cannot pass 32 bits.
constexpr int kShortDigits = 9;

// The value of a text of one to nine ASCII digits and nothing else, the common form of an
// address, read without QString::toInt's conversion of the whole text; -1 for any other
// text. Inline: GetRegisterData reads an address at every call.
inline std::int32_t shortDigits(const QString &text)
{
    const int size = text.size();
    if (size == 0 || size > kShortDigits)
        return -1;
    const QChar *characters = text.constData();
    std::int32_t value = 0;
    for (int i = 0; i < size; ++i) {
        const auto digit = static_cast<std::uint32_t>(characters[i].unicode()) - u'0';
        if (digit > 9)
            return -1;
        value = value * 10 + static_cast<std::int32_t>(digit);
    }
    return value;
}

// addressFromText for a text that is not one to nine digits.
std::optional<std::int32_t> addressFromOtherText(const QString &text);
} // namespace address_text_detail

// A text as a base-10 integer, with QString::toInt's rules: an optional sign and
// surrounding white space are accepted. None for anything else (letters, an empty text,
// blanks inside) and for a value beyond 32 bits.
std::optional<std::int32_t> decimalFromText(const QString &text);

// A start address given as text: its value when that is a decimal number of 0 or more,
// else none. Text that is not a number is refused like a negative address, never read as
// element 0.
inline std::optional<std::int32_t> addressFromText(const QString &text)
{
    const std::int32_t value = address_text_detail::shortDigits(text);
    if (value >= 0)
        return value;
    return address_text_detail::addressFromOtherText(text);
}

#endif
