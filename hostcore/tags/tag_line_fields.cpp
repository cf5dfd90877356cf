// SPDX-License-Identifier: MIT
#include "hostcore/tags/tag_line_fields.h"

QStringList tagLineFields(const QString &line)
{
    QStringList fields;
    const QChar *at = line.constData();
    const QChar *const end = at + line.size();
    while (at != end) {
        while (at != end && at->isSpace())
            ++at;
        const QChar *const start = at;
        while (at != end && !at->isSpace() && *at != QLatin1Char('#'))
            ++at;
        // No room is reserved for the list: room for five fields is a block of the size a
        // name takes, and with such blocks between the names glibc handed the heap's top
        // back after each large load, so the next one faulted all its pages in again.
        if (at != start)
            fields.append(QString(start, static_cast<int>(at - start)));
        if (at != end && *at == QLatin1Char('#'))
            break;
    }
    return fields;
}
