// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_TAGS_NUMBER_TEXT_H
#define JETTER_HOSTCORE_TAGS_NUMBER_TEXT_H

// The shared number parser (common/number_text.h) for the host's QString texts.

#include <QString>

#include <string_view>

#include "common/number_text.h"

namespace number_text_detail {
constexpr int kShortText = 32;

// `parse` of the text's UTF-8: a short ASCII text (every number) copied as it is, with no
// conversion's allocations; any other converted whole.
template <typename Parse> auto parsedUtf8(const QString &text, Parse parse)
{
    if (text.size() <= kShortText) {
        char bytes[kShortText];
        int size = 0;
        for (const QChar c : text) {
            if (c.unicode() >= 0x80)
                break;
            bytes[size++] = static_cast<char>(c.unicode());
        }
        if (size == text.size())
            return parse(std::string_view(bytes, static_cast<std::size_t>(size)));
    }
    return parse(text.toStdString());
}
} // namespace number_text_detail

inline std::optional<std::int64_t> parseIntegerIn(const QString &text, std::int64_t min,
                                                  std::int64_t max,
                                                  NumberBase base = NumberBase::Decimal)
{
    return number_text_detail::parsedUtf8(
        text, [&](std::string_view bytes) { return parseIntegerIn(bytes, min, max, base); });
}

inline std::optional<std::uint64_t> parseUnsigned(const QString &text)
{
    return number_text_detail::parsedUtf8(
        text, [](std::string_view bytes) { return parseUnsigned(bytes); });
}

inline std::optional<double> parseDecimalIn(const QString &text, double min, double max)
{
    return number_text_detail::parsedUtf8(
        text, [&](std::string_view bytes) { return parseDecimalIn(bytes, min, max); });
}

#endif
