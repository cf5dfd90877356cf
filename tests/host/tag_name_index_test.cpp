// SPDX-License-Identifier: MIT
// The tags' positions by name: every name found at its position through the table's growth,
// names that are not there not found, and a name told apart from one that is only similar.

#include <gtest/gtest.h>

#include <vector>

#include "hostcore/tags/tag_name_index.h"

namespace {
TEST(TagNameIndex, FindsEveryNameAtItsPositionAsTheTableGrows)
{
    std::vector<QString> names;
    TagNameIndex index;
    const auto nameAt = [&](std::size_t at) -> const QString & { return names[at]; };
    EXPECT_FALSE(index.find(QStringLiteral("none"), nameAt));
    for (int i = 0; i < 20000; ++i) {
        const QString name = QStringLiteral("tag_%1").arg(i);
        ASSERT_FALSE(index.find(name, nameAt)) << i;
        names.push_back(name);
        index.insert(name, names.size() - 1);
    }
    EXPECT_EQ(index.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(index.find(names[i], nameAt), i);
    for (const char *absent : {"tag_20000", "tag_", "Tag_1", "tag_01", "tag_1 ", ""})
        EXPECT_FALSE(index.find(QString::fromLatin1(absent), nameAt)) << absent;
}
} // namespace
