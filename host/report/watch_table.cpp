/*
 * Formats one cycle's readings either as the rows of a table or as a single line. Both forms put
 * values through valuesText, so a tag reads the same in each.
 */
#include "report/watch_table.h"

#include <algorithm>

QString valuesText(const std::vector<std::int32_t> &values)
{
    QStringList texts;
    for (const std::int32_t value : values)
        texts.append(QString::number(value));
    if (texts.size() == 1)
        return texts.first();
    // No values at all also end up here and give "[]".
    return QStringLiteral("[%1]").arg(texts.join(QStringLiteral(", ")));
}

QStringList watchTableRows(int cycle, const std::vector<TagReading> &readings)
{
    // Starts at the length of the heading "name", so short tag names cannot make the column
    // narrower than its title.
    int nameWidth = 4;
    for (const TagReading &reading : readings)
        nameWidth = std::max(nameWidth, static_cast<int>(reading.tag->name.size()));
    const auto row = [&](const QString &name, const QString &type, const QString &address,
                         const QString &value) {
        // A negative width pads on the right, a positive one on the left. 4 and 7 are the lengths
        // of "type" and "address"; longer text is not cut but pushes the rest along.
        return QStringLiteral("%1  %2  %3  %4")
            .arg(name, -nameWidth)
            .arg(type, 4)
            .arg(address, 7)
            .arg(value);
    };
    QStringList rows{QStringLiteral("cycle %1").arg(cycle),
                     row(QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("address"),
                         QStringLiteral("value"))};
    for (const TagReading &reading : readings) {
        rows.append(row(reading.tag->name, QString::number(reading.tag->dataType),
                        reading.tag->addressText, valuesText(reading.values)));
    }
    return rows;
}

QString watchLine(int cycle, const std::vector<TagReading> &readings)
{
    QStringList parts{QStringLiteral("cycle %1:").arg(cycle)};
    for (const TagReading &reading : readings)
        parts.append(QStringLiteral("%1=%2").arg(reading.tag->name, valuesText(reading.values)));
    return parts.join(QLatin1Char(' '));
}
