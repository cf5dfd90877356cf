// SPDX-License-Identifier: MIT
// The tags a tag file gives: each keeps its address as written, even where tags before it
// wrote the same address another way, and names its own file and line, in its record and in
// the messages of later lines, whatever its file is named.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include "hostcore/tags/tag_definitions.h"

namespace {
// Each test writes a small tag file into its own temporary directory, reads it with TagDefinitions
// and compares the tags, their origins and the error messages with texts built from the same path.
// The directory is removed when its QTemporaryDir goes out of scope, so that object has to outlive
// the reading. Line numbers in the expectations count from 1 and include comment and blank lines.
QString writtenTagFile(const QTemporaryDir &dir, const char *text)
{
    const QString path = dir.filePath(QStringLiteral("tags.txt"));
    std::FILE *out = std::fopen(path.toLocal8Bit().constData(), "w");
    EXPECT_NE(out, nullptr);
    std::fputs(text, out);
    std::fclose(out);
    return path;
}

TEST(TagDefinitions, TagsKeepTheirAddressAsWrittenAndTheirLine)
{
    const QTemporaryDir dir;
    const QString path = writtenTagFile(dir, "# name type address\n"
                                             "a 6 500\n"
                                             "b 6 0500\n"
                                             "\n"
                                             "c 3 500 2\n"
                                             "d 6 00500 # again\n"
                                             "e 6 500\n");
    TagDefinitions definitions;
    ASSERT_TRUE(definitions.readFile(path)) << definitions.error().toStdString();
    struct Expected {
        const char *name, *addressText;
        int line;
    };
    const Expected expected[] = {
        {"a", "500", 2}, {"b", "0500", 3}, {"c", "500", 5}, {"d", "00500", 6}, {"e", "500", 7}};
    // A wrong count ends the test here, before the loop indexes tags() by the expected entries.
    ASSERT_EQ(definitions.tags().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const HostTag &tag = definitions.tags()[i];
        EXPECT_EQ(tag.name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(tag.addressText, QString::fromLatin1(expected[i].addressText)) << i;
        EXPECT_EQ(tag.address, 500);
        EXPECT_EQ(tag.origin.text(), QStringLiteral("%1:%2").arg(path).arg(expected[i].line));
    }
}

TEST(TagDefinitions, MessagesNameTheLineAndTheFirstTagOfAName)
{
    const QTemporaryDir dir;
    const QString path = writtenTagFile(dir, "speed 6 5\nlevel 3 7\nspeed 3 5\nlevel 6 x\n");
    TagDefinitions definitions;
    EXPECT_FALSE(definitions.readFile(path));
    ASSERT_EQ(definitions.fileErrorCount(), 2);
    // One arg() call fills both %1 markers, since the repeated tag and the first one stand in the
    // same file.
    EXPECT_EQ(definitions.fileErrors()[0],
              QStringLiteral("%1:3: name: 'speed' is already the tag of %1:1").arg(path));
    EXPECT_EQ(definitions.fileErrors()[1],
              QStringLiteral("%1:4: name: 'level' is already the tag of %1:2").arg(path));
    // After a file with several errors, error() gives the first; the failed addFields() below then
    // replaces it.
    EXPECT_EQ(definitions.error(), definitions.fileErrors()[0]);

    // Tags from options and other forms keep their origin whole.
    EXPECT_TRUE(definitions.addOption(QStringLiteral("flag:3:9")));
    EXPECT_EQ(definitions.tags().back().origin.text(), QStringLiteral("--tag flag:3:9"));
    EXPECT_FALSE(
        definitions.addFields({QStringLiteral("flag"), QStringLiteral("6"), QStringLiteral("1")},
                              QStringLiteral("gateway.toml:12")));
    EXPECT_EQ(definitions.error(),
              QStringLiteral("gateway.toml:12: name: 'flag' is already the tag of --tag flag:3:9"));
    EXPECT_EQ(QString(definitions.tags().front().origin), QStringLiteral("%1:1").arg(path));
}

TEST(TagDefinitions, FileNamedWithPercentSignsKeepsItsName)
{
    const QTemporaryDir dir;
    // fopen() creates no directories, so this one must exist before the file is written.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("lines%1%2")));
    const QString path = dir.filePath(QStringLiteral("lines%1%2/tags.txt"));
    std::FILE *out = std::fopen(path.toLocal8Bit().constData(), "w");
    ASSERT_NE(out, nullptr);
    std::fputs("a 6 1\na 6 2\n", out);
    std::fclose(out);
    TagDefinitions definitions;
    EXPECT_FALSE(definitions.readFile(path));
    // Expected texts are joined with + because a path put in by arg() would bring its own %1 and
    // %2, which a further arg() would fill in.
    EXPECT_EQ(definitions.tags().front().origin.text(), path + QStringLiteral(":1"));
    EXPECT_EQ(definitions.error(), path + QStringLiteral(":2: name: 'a' is already the tag of ") +
                                       path + QStringLiteral(":1"));
}
} // namespace
