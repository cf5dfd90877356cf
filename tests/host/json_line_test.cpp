// SPDX-License-Identifier: MIT
// The JSON lines written without a tree read byte for byte as the tree's dump writes them.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QString>

#include "hostcore/report/json_line.h"

namespace {
using nlohmann::json;

std::string treeDump(const json &object)
{
    return object.dump(-1, ' ', false, json::error_handler_t::replace);
}

TEST(JsonLine, StringsReadAsTheTreeWritesThem)
{
    const std::string cases[] = {
        "",
        "speed",
        "a \"quoted\" name",
        "back\\slash",
        "tab\tnew\nline\r\x01\x1f",
        "Drehzahl \xc3\xbc \xe2\x82\xac", // UTF-8 of two and three bytes
        "stray \xff byte, cut \xe2\x82",  // not UTF-8: replaced
        "\x7f delete",
    };
    JsonLine line;
    for (const std::string &text : cases) {
        line.begin();
        line.member("name", text);
        line.member("q", QString::fromUtf8(text.c_str()));
        EXPECT_EQ(std::string(line.end()),
                  treeDump({{"name", text}, {"q", QString::fromUtf8(text.c_str()).toStdString()}}))
            << text;
    }
}

TEST(JsonLine, NumbersAndValuesReadAsTheTreeWritesThem)
{
    const std::vector<std::vector<std::int32_t>> values = {
        {}, {0}, {-1}, {2147483647}, {-2147483647 - 1, 5, -6}};
    JsonLine line;
    for (const auto &list : values) {
        line.begin();
        line.member("address", std::int64_t{-42});
        line.member("big", std::int64_t{9007199254740993LL});
        line.member("event", "once-read");
        line.member("values", list);
        const json tree = list.size() == 1 ? json(list.front()) : json(list);
        EXPECT_EQ(std::string(line.end()), treeDump({{"address", -42},
                                                     {"big", 9007199254740993LL},
                                                     {"event", "once-read"},
                                                     {"values", tree}}));
    }
    // A line far longer than the room it started with, and the room kept for the next.
    line.begin();
    const std::string longName(5000, 'x');
    line.member("name", longName);
    line.rawMember("text", "[\"0x01\",\"0x02\"]");
    EXPECT_EQ(std::string(line.end()), treeDump({{"name", longName}, {"text", {"0x01", "0x02"}}}));
    line.begin();
    EXPECT_EQ(std::string(line.end()), "{}");
}
} // namespace
