// SPDX-License-Identifier: MIT
// The host's numbers read from QString texts: the same values and refusals as the shared
// parser gives for their UTF-8, for short ASCII texts, texts outside ASCII and long texts.

#include <gtest/gtest.h>

#include <optional>

#include "hostcore/tags/number_text.h"

namespace {
struct QStringNumberCase {
    const char16_t *text;
    std::optional<std::int64_t> value; // in [-1000, 1000]; none: refused
};

// clang-format off
const QStringNumberCase kQStringNumbers[] = {
    {u"12", 12},
    {u"-7", -7},
    {u"007", 7},
    {u"1000", 1000},
    {u"1001", std::nullopt},
    {u"+5", std::nullopt},
    {u"", std::nullopt},
    {u"1 2", std::nullopt},
    {u"\uFF11\uFF12", std::nullopt},          // full-width digits
    {u"12\u00A0", std::nullopt},              // a no-break space after
    {u"\u0661", std::nullopt},                // an Arabic-Indic digit
    {u"\u0131\u0132", std::nullopt},          // low bytes '1' and '2', no digits
    {u"0000000000000000000000000000000000000001", 1}, // longer than the short copy
    {u"00000000000000000000000000000000000000012x", std::nullopt},
    {u"0000000000000000000000000000001", 1},
    {u"00000000000000000000000000000001", 1},
    {u"000000000000000000000000000000001", 1},
};
// clang-format on

TEST(HostNumberText, QStringTextsReadAsTheirUtf8)
{
    for (const QStringNumberCase &c : kQStringNumbers) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(parseIntegerIn(text, -1000, 1000), c.value) << text.toStdString();
        EXPECT_EQ(parseIntegerIn(text, -1000, 1000),
                  parseIntegerIn(std::string_view(text.toStdString()), -1000, 1000));
    }
    EXPECT_EQ(parseUnsigned(QStringLiteral("18446744073709551615")), 18446744073709551615u);
    EXPECT_EQ(parseUnsigned(QString::fromUtf16(u"\uFF11")), std::nullopt);
    EXPECT_EQ(parseDecimalIn(QStringLiteral("12.5"), 0, 100), 12.5);
    EXPECT_EQ(parseDecimalIn(QString::fromUtf16(u"12\u00B75"), 0, 100), std::nullopt);
}
} // namespace
