// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_TAGS_TAG_DEFINITIONS_H
#define JETTER_HOSTCORE_TAGS_TAG_DEFINITIONS_H

// The watch list from tag files and --tag options.
//
// Tag file: one tag a line, fields separated by blanks, '#' starts a comment:
//
//     # name     type  address  count  format
//     speed      6     500
//     levels     3     100      4
//     status     6     510             hex
//     flags      3     120      2      bin
//
// The count may be left out (1), and so may the format (value_format.h: dec, unsigned, hex
// or bin; none: the program's). A --tag option holds the same fields separated by ':', e.g.
// --tag speed:6:500, --tag levels:3:100:4 or --tag status:6:510:hex.
//
// Every error names where it is and which field is wrong: "tags.txt:3: data type: ...".

#include <QString>

#include <cstddef>
#include <vector>

#include "hostcore/tags/tag_name_index.h"
#include "hostcore/work/host_tag.h"

class TagDefinitions {
public:
    // The errors of a file that are kept; the others are only counted.
    static constexpr int kKeptErrors = 20;

    // Adds the tags of a file; false when a line is bad, with error() set at the first bad
    // line. Every line is read: fileErrors() holds the first kKeptErrors bad lines' errors,
    // fileErrorCount() counts them all.
    bool readFile(const QString &path);
    // Adds the tag of one --tag option; false with error() set.
    bool addOption(const QString &text);
    // Adds the tag of the fields (name, data type, address, optionally count and format) that
    // another form gave, `origin` saying where ("FILE:LINE"); false with error() set.
    bool addFields(const QStringList &fields, const QString &origin);

    const std::vector<HostTag> &tags() const { return tags_; }
    const QString &error() const { return error_; }
    const std::vector<QString> &fileErrors() const { return fileErrors_; }
    int fileErrorCount() const { return fileErrorCount_; }

private:
    bool addTag(const QStringList &fields, const TagOrigin &origin);
    bool fail(const TagOrigin &origin, const QString &message);
    // `text`, the address `address` as written, as the one string kept for every tag that
    // writes that address the same way: a tag keeps no copy of its own.
    QString sharedAddressText(const QString &text, std::int32_t address);

    std::vector<HostTag> tags_;
    TagNameIndex indexByName_;          // into tags_: a new name is checked in one look-up
    std::vector<QString> addressTexts_; // by address: the text that tags of it share
    QString error_;
    std::vector<QString> fileErrors_;
    int fileErrorCount_ = 0;
};

// A tag name: a letter or '_' first, then letters, digits, '_', '.' or '-'.
bool isTagName(const QString &name);

#endif
