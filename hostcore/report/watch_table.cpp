// SPDX-License-Identifier: MIT
#include "hostcore/report/watch_table.h"

#include <algorithm>

#include "hostcore/report/utc_time.h"

namespace {
// Turns the readings of a cycle into rows of a table or into a single line. Both take their values
// from readingText(), so a tag reads the same in either, and the table measures its columns on the
// very text it prints later. The format is settled there too, and the mark for the quality is
// added behind the value.
QString readingText(const TagReading &reading, std::optional<ValueFormat> forAll)
{
    const HostTag &tag = *reading.tag;
    return tagValueText(reading.value, tag.dataType,
                        askedFormat(tag.format, forAll).value_or(ValueFormat::Decimal));
}
} // namespace

QString valuesText(const std::vector<std::int32_t> &values, int dataType, ValueFormat format)
{
    QStringList texts;
    for (const std::int32_t value : values)
        texts.append(formatValue(value, dataType, format));
    // Only a single value stands bare; an empty list gives "[]".
    if (texts.size() == 1)
        return texts.first();
    return QStringLiteral("[%1]").arg(texts.join(QStringLiteral(", ")));
}

QString qualityMark(ValueQuality quality)
{
    return QLatin1String(qualityEntry(quality).textMark);
}

QString tagValueText(const TagValue &value, int dataType, ValueFormat format)
{
    // The last good read decides, not the quality: a tag read well once keeps showing its value
    // after a failure, with the mark behind it.
    const QString values =
        value.lastGood ? valuesText(value.values, dataType, format) : QStringLiteral("-");
    return values + qualityMark(value.quality);
}

QString lastGoodText(const TagValue &value)
{
    return value.lastGood ? utcTimeText(*value.lastGood) : QStringLiteral("-");
}

QStringList watchTableRows(int cycle, const std::vector<TagReading> &readings,
                           std::optional<ValueFormat> forAll)
{
    // The lengths of the headings "name" and "value", as the least widths. With tags speed and
    // lamp showing "1234" and "1?", the name column grows to 5 and the value column stays at 5.
    int nameWidth = 4;
    int valueWidth = 5;
    bool marked = false;
    for (const TagReading &reading : readings) {
        nameWidth = std::max(nameWidth, static_cast<int>(reading.tag->name.size()));
        valueWidth = std::max(valueWidth, static_cast<int>(readingText(reading, forAll).size()));
        marked = marked || reading.value.quality != ValueQuality::Good;
    }
    // Names and values are padded on the right, type and address on the left to the lengths of
    // their headings, 4 and 7. A longer text widens its row and is never cut.
    const auto row = [&](const QString &name, const QString &type, const QString &address,
                         const QString &value, const QString &lastGood) {
        return QStringLiteral("%1  %2  %3  %4  %5")
            .arg(name, -nameWidth)
            .arg(type, 4)
            .arg(address, 7)
            .arg(value, -valueWidth)
            .arg(lastGood);
    };
    QStringList rows{QStringLiteral("cycle %1").arg(cycle),
                     row(QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("address"),
                         QStringLiteral("value"), QStringLiteral("last good read (UTC)"))};
    for (const TagReading &reading : readings) {
        rows.append(row(reading.tag->name, QString::number(reading.tag->dataType),
                        reading.tag->addressText, readingText(reading, forAll),
                        lastGoodText(reading.value)));
    }
    // The legend appears only when at least one reading is not good.
    if (marked)
        rows.append(QStringLiteral("? given up in this cycle, ~ stale (not read in this cycle, "
                                   "too old, station silent or link down), * uncertain (read "
                                   "while the line was in doubt), - never read"));
    return rows;
}

QString watchLine(int cycle, const std::vector<TagReading> &readings,
                  std::optional<ValueFormat> forAll)
{
    // Has neither times nor a legend, so that a cycle stays one line.
    QStringList parts{QStringLiteral("cycle %1:").arg(cycle)};
    for (const TagReading &reading : readings)
        parts.append(QStringLiteral("%1=%2").arg(reading.tag->name, readingText(reading, forAll)));
    return parts.join(QLatin1Char(' '));
}
