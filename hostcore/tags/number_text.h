// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_TAGS_NUMBER_TEXT_H
#define JETTER_HOSTCORE_TAGS_NUMBER_TEXT_H

// The shared number parser (common/number_text.h) for the host's QString texts.

#include <QString>

#include "common/number_text.h"

inline std::optional<std::int64_t> parseIntegerIn(const QString &text, std::int64_t min,
                                                  std::int64_t max,
                                                  NumberBase base = NumberBase::Decimal)
{
    return parseIntegerIn(text.toStdString(), min, max, base);
}

inline std::optional<std::uint64_t> parseUnsigned(const QString &text)
{
    return parseUnsigned(text.toStdString());
}

inline std::optional<double> parseDecimalIn(const QString &text, double min, double max)
{
    return parseDecimalIn(text.toStdString(), min, max);
}

#endif
