// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_TAGS_TAG_LINE_FIELDS_H
#define JETTER_HOSTCORE_TAGS_TAG_LINE_FIELDS_H

// The fields of one tag-file line: what comes before its first '#', cut at every run of
// blanks (QChar::isSpace: ' ', tabs, line and form feeds, no-break and other Unicode spaces).
// The same fields as line.left('#').simplified().split(' ', Qt::SkipEmptyParts), made in one
// pass without the two strings between.

#include <QString>
#include <QStringList>

QStringList tagLineFields(const QString &line);

#endif
