// SPDX-License-Identifier: MIT
#include "hostcore/report/json_line.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstring>

void JsonLine::begin()
{
    clear();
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

void JsonLine::member(const char *name, const QString &text)
{
    key(name);
    value(text);
}

namespace {
// The characters a JSON string holds as they are: printable ASCII but quote and backslash.
constexpr std::array<bool, 128> plainCharacters()
{
    std::array<bool, 128> plain{};
    for (std::size_t c = 0x20; c < 0x7F; ++c)
        plain[c] = c != '"' && c != '\\';
    return plain;
}
constexpr std::array<bool, 128> kPlain = plainCharacters();
} // namespace

void JsonLine::value(const QString &text)
{
    // Names and options are nearly always printable ASCII: their characters are copied
    // straight into the line, without a UTF-8 copy of the text first.
    const QChar *const chars = text.constData();
    const auto size = static_cast<std::size_t>(text.size());
    if (used_ + size + 2 > line_.size())
        grow(size + 2);
    char *out = line_.data() + used_;
    *out++ = '"';
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t unit = chars[i].unicode();
        if (unit >= kPlain.size() || !kPlain[unit]) {
            const QByteArray bytes = text.toUtf8();
            string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            return;
        }
        *out++ = static_cast<char>(unit);
    }
    *out = '"';
    used_ += size + 2;
}

void JsonLine::member(const char *name, const std::string &value)
{
    key(name);
    string(value.data(), value.size());
}

void JsonLine::member(const char *name, const std::vector<std::int32_t> &values)
{
    key(name);
    value(values);
}

void JsonLine::value(const std::vector<std::int32_t> &values)
{
    if (values.size() == 1) {
        number(values.front());
        return;
    }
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

std::string_view JsonLine::endLine()
{
    append("}\n", 2);
    return {line_.data(), used_};
}
