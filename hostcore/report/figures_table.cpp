// SPDX-License-Identifier: MIT
#include "hostcore/report/figures_table.h"

#include <algorithm>

#include "hostcore/report/watch_table.h"

namespace {
using Row = QStringList;

// Turns the run's summary into aligned text lines. Each tag, and the writes and once-reads when
// there were any, becomes a row of strings; a second pass measures the columns and a third pads
// and joins the cells. Nothing is printed here: the caller gets the finished lines.
QString milliseconds(std::chrono::nanoseconds time)
{
    // Three decimals keep whole microseconds: 12345 ns becomes 0.012.
    return QString::number(static_cast<double>(time.count()) / 1e6, 'f', 3);
}

// The total, followed by the count for each result code when there is one: code 41 once and code
// 43 twice give "3 (41: 1, 43: 2)".
QString givenUpText(const VariableFigures &figures)
{
    QStringList codes;
    for (const auto &entry : figures.givenUp)
        codes.append(QStringLiteral("%1: %2").arg(entry.first).arg(entry.second));
    const QString total = QString::number(figures.givenUpTotal());
    return codes.isEmpty() ? total
                           : QStringLiteral("%1 (%2)").arg(total, codes.join(QStringLiteral(", ")));
}

Row figuresRow(const QString &name, const VariableFigures &figures, const QString &value)
{
    const RoundTripHistogram &trips = figures.roundTrips;
    // Without a measured round trip there is no minimum or percentile to show, so the four time
    // columns hold a dash.
    const bool timed = trips.count() > 0;
    const QString none = QStringLiteral("-");
    // The order and number of entries must match the heading row in figuresTableRows, whose size
    // sets how many columns are read from each row.
    return {name,
            QString::number(figures.frames),
            QString::number(figures.retries),
            givenUpText(figures),
            timed ? milliseconds(trips.min()) : none,
            timed ? milliseconds(trips.percentile(50)) : none,
            timed ? milliseconds(trips.percentile(99)) : none,
            timed ? milliseconds(trips.max()) : none,
            value};
}

bool used(const VariableFigures &figures)
{
    return figures.frames > 0 || figures.retries > 0 || !figures.givenUp.empty();
}
} // namespace

QStringList figuresTableRows(const ExchangeSummary &summary, std::optional<ValueFormat> forAll)
{
    std::vector<Row> rows{
        {QStringLiteral("tag"), QStringLiteral("frames"), QStringLiteral("retries"),
         QStringLiteral("given up"), QStringLiteral("min ms"), QStringLiteral("median ms"),
         QStringLiteral("p99 ms"), QStringLiteral("max ms"), QStringLiteral("value")}};
    for (const TagSummary &tag : summary.tags)
        rows.push_back(figuresRow(
            tag.name, tag.figures,
            tagValueText(tag.value, tag.dataType,
                         askedFormat(tag.format, forAll).value_or(ValueFormat::Decimal))));
    if (used(summary.writes))
        rows.push_back(figuresRow(QStringLiteral("(writes)"), summary.writes, QString()));
    if (used(summary.onceReads))
        rows.push_back(figuresRow(QStringLiteral("(once-reads)"), summary.onceReads, QString()));
    // Only the heading is there, so the result is an empty list rather than a table without rows.
    if (rows.size() == 1)
        return {};

    // The name and the value to the left, the figures to the right, each column as wide as
    // its widest entry.
    const int columns = static_cast<int>(rows.front().size());
    std::vector<int> widths(static_cast<std::size_t>(columns), 0);
    for (const Row &row : rows) {
        for (int c = 0; c < columns; ++c)
            widths[static_cast<std::size_t>(c)] =
                std::max(widths[static_cast<std::size_t>(c)], static_cast<int>(row[c].size()));
    }
    QStringList lines;
    for (const Row &row : rows) {
        QStringList cells;
        for (int c = 0; c < columns; ++c) {
            const int width = widths[static_cast<std::size_t>(c)];
            const bool left = c == 0 || c == columns - 1;
            cells.append(left ? row[c].leftJustified(width) : row[c].rightJustified(width));
        }
        // trimmed() applies to the joined cells only, so the indent of two spaces stays while the
        // padding after a short or empty value goes.
        lines.append(QStringLiteral("  ") + cells.join(QStringLiteral("  ")).trimmed());
    }
    return lines;
}
