// SPDX-License-Identifier: MIT
#include "core/address_text.h"

std::optional<std::int32_t> decimalFromText(const QString &text)
{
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
