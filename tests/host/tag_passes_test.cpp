// SPDX-License-Identifier: MIT
// Telling the driver's cyclic entries apart by name: in the list's order, out of it, by a
// name of the same text that shares nothing with the tag's, and a name that is no tag.

#include <gtest/gtest.h>

#include "hostcore/exchange/tag_passes.h"

namespace {
std::vector<HostTag> tagsNamed(const std::vector<const char *> &names)
{
    std::vector<HostTag> tags;
    for (const char *name : names) {
        tags.push_back(
            {QString::fromLatin1(name), 6, QStringLiteral("0"), 0, 1, QString(), std::nullopt});
    }
    return tags;
}

TEST(TagPasses, FindsEveryTagInAnyOrder)
{
    const std::vector<HostTag> tags = tagsNamed({"a", "b", "c", "d"});
    const TagPasses passes(tags);
    // In order and round again, the driver's copies sharing the tags' text.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(passes.indexOf(tags[static_cast<std::size_t>(i)].name), i);
    }
    // Out of order, by texts of their own.
    const struct {
        const char *name;
        int index;
    } kLookups[] = {{"c", 2}, {"a", 0},  {"a", 0}, {"d", 3},
                    {"b", 1}, {"x", -1}, {"", -1}, {"c", 2}};
    for (const auto &lookup : kLookups)
        EXPECT_EQ(passes.indexOf(QString::fromLatin1(lookup.name)), lookup.index) << lookup.name;
}

TEST(TagPasses, NoTagsFindNothing)
{
    const TagPasses passes({});
    EXPECT_EQ(passes.indexOf(QStringLiteral("a")), -1);
}
} // namespace
