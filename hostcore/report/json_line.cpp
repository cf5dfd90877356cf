// SPDX-License-Identifier: MIT
#include "hostcore/report/json_line.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstring>

void JsonLine::begin()
{
    used_ = 0;
    append('{');
    first_ = true;
}

void JsonLine::grow(std::size_t size)
{
    line_.resize(std::max<std::size_t>(2 * line_.size(), used_ + size + 64));
}

void JsonLine::string(const char *bytes, std::size_t size)
{
    // Printable ASCII without quote or backslash goes as it is; anything else is escaped by
    // the tree's own serializer, so that both forms agree byte for byte.
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x20 || byte > 0x7E || byte == '"' || byte == '\\') {
            const std::string escaped =
                nlohmann::json(std::string(bytes, size))
                    .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
            append(escaped.data(), escaped.size());
            return;
        }
    }
    append('"');
    append(bytes, size);
    append('"');
}

void JsonLine::number(std::int64_t value)
{
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    append(digits, static_cast<std::size_t>(written.ptr - digits));
}

void JsonLine::member(const char *name, const QString &value)
{
    const QByteArray bytes = value.toUtf8();
    key(name);
    string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

void JsonLine::member(const char *name, const std::string &value)
{
    key(name);
    string(value.data(), value.size());
}

void JsonLine::member(const char *name, const std::vector<std::int32_t> &values)
{
    if (values.size() == 1) {
        member(name, std::int64_t{values.front()});
        return;
    }
    key(name);
    append('[');
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            append(',');
        number(values[i]);
    }
    append(']');
}

void JsonLine::rawMember(const char *name, const std::string &json)
{
    key(name);
    append(json.data(), json.size());
}

std::string_view JsonLine::end()
{
    append('}');
    return {line_.data(), used_};
}
