// SPDX-License-Identifier: MIT
#include "core/address_text.h"

// Reads one to nine plain digits through shortDigits and leaves signs, blanks and longer numbers
// to QString::toInt; addressFromOtherText then drops negatives, so "-5" gives a number but no
// address.
std::optional<std::int32_t> decimalFromText(const QString &text)
{
    const std::int32_t digits = address_text_detail::shortDigits(text);
    if (digits >= 0)
        return digits;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> address_text_detail::addressFromOtherText(const QString &text)
{
    const std::optional<std::int32_t> value = decimalFromText(text);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}
