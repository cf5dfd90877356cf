// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_WORK_ADDRESS_NUMBER_H
#define JETTER_HOSTCORE_WORK_ADDRESS_NUMBER_H

// The number of an address text, as QString::toInt reads it (0 for no number). A text of
// up to nine digits, as the host's own are, is read without Qt's general parse, which a
// write costs twice when it is handed over.

#include <QString>

#include <cstdint>

inline std::int32_t addressNumber(const QString &text)
{
    constexpr int kSafeDigits = 9; // any nine digits fit 32 bits
    const int size = text.size();
    if (size == 0 || size > kSafeDigits)
        return text.toInt();
    const QChar *const chars = text.constData();
    std::int32_t value = 0;
    for (int i = 0; i < size; ++i) {
        const char16_t unit = chars[i].unicode();
        if (unit < u'0' || unit > u'9')
            return text.toInt();
        value = value * 10 + static_cast<std::int32_t>(unit - u'0');
    }
    return value;
}

#endif
