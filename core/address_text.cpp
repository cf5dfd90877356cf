// SPDX-License-Identifier: MIT
#include "core/address_text.h"

namespace {
// Up to nine digits cannot pass 32 bits.
constexpr int kShortDigits = 9;

// The value of a text of one to nine ASCII digits and nothing else, the common form of an
// address, read without QString::toInt's conversion of the whole text; none for any other text.
std::optional<std::int32_t> shortDigits(const QString &text)
{
    const int size = text.size();
    if (size == 0 || size > kShortDigits)
        return std::nullopt;
    const QChar *characters = text.constData();
    std::int32_t value = 0;
    for (int i = 0; i < size; ++i) {
        const char16_t c = characters[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
    }
    return value;
}
} // namespace

std::optional<std::int32_t> decimalFromText(const QString &text)
{
    if (const std::optional<std::int32_t> value = shortDigits(text))
        return value;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> addressFromText(const QString &text)
{
    const std::optional<std::int32_t> value = decimalFromText(text);
    if (!value || *value < 0)
        return std::nullopt;
    return value;
}
