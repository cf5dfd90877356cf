// SPDX-License-Identifier: MIT
#ifndef JETTER_HOST_CLI_TAG_DEFINITIONS_H
#define JETTER_HOST_CLI_TAG_DEFINITIONS_H

// The watch list from tag files and --tag options.
//
// Tag file: one tag a line, fields separated by blanks, '#' starts a comment:
//
//     # name     type  address  count
//     speed      6     500
//     levels     3     100      4
//
// The count may be left out (1). A --tag option holds the same fields separated by ':',
// e.g. --tag speed:6:500 or --tag levels:3:100:4.
//
// Every error names where it is and which field is wrong: "tags.txt:3: data type: ...".

#include <QHash>
#include <QString>

#include <cstddef>
#include <vector>

#include "driverapi/host_tag.h"

class TagDefinitions {
public:
    // Adds the tags of a file; false with error() set at the first bad line.
    bool readFile(const QString &path);
    // Adds the tag of one --tag option; false with error() set.
    bool addOption(const QString &text);

    const std::vector<HostTag> &tags() const { return tags_; }
    const QString &error() const { return error_; }

private:
    bool addFields(const QStringList &fields, const QString &origin);
    bool fail(const QString &origin, const QString &message);

    std::vector<HostTag> tags_;
    QHash<QString, std::size_t> indexByName_; // into tags_: a new name is checked in one look-up
    QString error_;
};

// A tag name: a letter or '_' first, then letters, digits, '_', '.' or '-'.
bool isTagName(const QString &name);

#endif
