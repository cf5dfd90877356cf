// SPDX-License-Identifier: MIT
// The fields of a tag-file line, against what simplified() and split() make of the same line
// before its first '#': every kind of blank between, before and after them, comments anywhere.

#include <gtest/gtest.h>

#include "hostcore/tags/tag_line_fields.h"

namespace {
QStringList fieldsBySimplifying(const QString &line)
{
    const int hash = line.indexOf(QLatin1Char('#'));
    return (hash < 0 ? line : line.left(hash))
        .simplified()
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

TEST(TagLineFields, SameFieldsAsSimplifyingTheLine)
{
    const char16_t *const lines[] = {
        u"speed 6 500",
        u"  speed\t6   500  ",
        u"levels 3 100 4 hex",
        u"x\v6\f7\r",
        u"a 6 5 # a comment",
        u"a 6 5#x y",
        u"a#b 6 5",
        u"# all comment",
        u"##",
        u"a ## b",
        u"",
        u"   \t ",
        u"a\u00A06\u30005\u20281", // no-break, ideographic and line separator spaces
        u"a\u200B6 5",             // a zero-width space is no blank
        u"\u00E4 6 \uFF15",        // letters and digits outside ASCII stay in their fields
        u"\U0001F600 6 5",         // a character of two UTF-16 units
    };
    for (const char16_t *text : lines) {
        const QString line = QString::fromUtf16(text);
        EXPECT_EQ(tagLineFields(line), fieldsBySimplifying(line)) << line.toStdString();
    }
    EXPECT_EQ(tagLineFields(QStringLiteral("\tlevels  3 100\t4 # x")),
              (QStringList{QStringLiteral("levels"), QStringLiteral("3"), QStringLiteral("100"),
                           QStringLiteral("4")}));
}
} // namespace
