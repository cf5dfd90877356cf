// SPDX-License-Identifier: MIT
#include "hostcore/tags/tag_line_fields.h"

namespace {
// Name, data type, address, count and format: room for a whole line's fields at once.
constexpr int kUsualFields = 5;
} // namespace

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
        if (at != start) {
            if (fields.isEmpty())
                fields.reserve(kUsualFields);
            fields.append(QString(start, static_cast<int>(at - start)));
        }
        if (at != end && *at == QLatin1Char('#'))
            break;
    }
    return fields;
}
