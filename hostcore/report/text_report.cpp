// SPDX-License-Identifier: MIT
#include "hostcore/report/text_report.h"

#include "hostcore/driverapi/result_codes.h"
#include "hostcore/report/figures_table.h"
#include "hostcore/report/watch_table.h"

namespace {
// Prints the events of a run as text, nearly all of them through line(). In redraw mode line()
// erases the table, prints its text and draws the table again from table_, while cycleEnded() puts
// new rows into table_. drawnRows_ carries the number of rows from drawTable() to the next
// eraseTable(), so the two work as a pair. finished() belongs at the end: it leaves the last table
// standing and writes its rows directly.
QString routeText(WriteRoute route)
{
    switch (route) {
    case WriteRoute::Queued:
        return QStringLiteral("queued for the controller");
    case WriteRoute::NoFrame:
        return QStringLiteral("cannot reach the controller");
    case WriteRoute::ImageOnly:
        return QStringLiteral("changes the local image only (set-register mode is not 2)");
    case WriteRoute::Refused:
        return QStringLiteral("refused by the driver");
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new route lacks its text.
    return {};
}

// The tail for the "given up" row: two codes with counts 2 and 1 give "  (first: 2, second: 1)",
// and no codes give nothing, so the row then ends at its total.
QString givenUpCodes(const ExchangeSummary &summary)
{
    QStringList codes;
    for (const auto &entry : summary.givenUp)
        codes.append(QStringLiteral("%1: %2").arg(describeResult(entry.first)).arg(entry.second));
    return codes.isEmpty() ? QString()
                           : QStringLiteral("  (%1)").arg(codes.join(QStringLiteral(", ")));
}

QString counterRow(const char *name, std::uint64_t value)
{
    // A negative width pads on the right: names start at the left in 20 columns, numbers end at
    // the right in 8.
    return QStringLiteral("  %1 %2").arg(QString::fromLatin1(name), -20).arg(value, 8);
}
} // namespace

QString roleText(VariableRole role)
{
    // The words carry their own trailing space, so callers put them straight before a name and a
    // cyclic read leaves no gap.
    switch (role) {
    case VariableRole::Write:
        return QStringLiteral("write ");
    case VariableRole::OnceRead:
        return QStringLiteral("once-read ");
    case VariableRole::Read:
        break;
    }
    return {};
}

QString variableText(const VariableLabel &variable, bool withStation)
{
    QString where =
        QStringLiteral("data type %1 at %2").arg(variable.dataType).arg(variable.address);
    if (variable.count != 1)
        where += QStringLiteral(", %1 elements").arg(variable.count);
    if (withStation)
        where += QStringLiteral(", station %1").arg(variable.station);
    // Both texts go in with one call, which replaces in a single pass, so a "%2" within a name
    // stays as it is.
    return QStringLiteral("%1 (%2)").arg(variable.name, where);
}

TextReport::TextReport(std::FILE *out, std::FILE *err, bool redrawInPlace,
                       std::optional<ValueFormat> forAll)
    : out_(out), err_(err), redrawInPlace_(redrawInPlace), forAll_(forAll)
{
}

void TextReport::eraseTable()
{
    // Moves the cursor up by the rows drawn last and clears from there to the end of the screen.
    // The test matters because terminals commonly take a move by 0 as a move by 1, which would
    // wipe the line above.
    if (drawnRows_ > 0)
        std::fprintf(out_, "\033[%dA\033[J", drawnRows_);
    drawnRows_ = 0;
}

void TextReport::drawTable()
{
    for (const QString &row : table_)
        std::fprintf(out_, "%s\n", row.toLocal8Bit().constData());
    // Kept for the next eraseTable(), which must go by what was drawn, even if table_ has changed
    // since.
    drawnRows_ = static_cast<int>(table_.size());
    std::fflush(out_);
}

void TextReport::line(std::FILE *stream, const QString &text)
{
    // The erase goes to out_ while the text may go to err_, which has a buffer of its own. Without
    // the flush the erase could reach the terminal after the text and clear it.
    if (redrawInPlace_) {
        eraseTable();
        std::fflush(out_);
    }
    std::fprintf(stream, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stream);
    if (redrawInPlace_)
        drawTable();
}

void TextReport::started(const RunDescription &run)
{
    line(out_, QStringLiteral("jetter-host: driver %1; %2 frames over %3; %4 tags")
                   .arg(run.driverPath, framingName(run.framing), run.link)
                   .arg(run.tags));
}

void TextReport::writeHandedOver(const WriteRequest &write, WriteRoute route, const QString &note)
{
    QString text = QStringLiteral("write %1: %2").arg(write.text, routeText(route));
    if (!note.isEmpty())
        text += QStringLiteral("; %1").arg(note);
    line(out_, text);
}

void TextReport::writeFinished(const VariableLabel &variable)
{
    line(out_, QStringLiteral("written: %1").arg(variableText(variable, false)));
}

void TextReport::onceReadFinished(const VariableLabel &variable, bool finishedWell,
                                  const std::vector<std::int32_t> &values)
{
    // The values are looked at only when the read finished well. Their format is the tag's own,
    // else forAll_, else decimal.
    line(out_,
         finishedWell
             ? QStringLiteral("read once: %1 = %2")
                   .arg(variableText(variable, false),
                        valuesText(
                            values, variable.dataType,
                            askedFormat(variable.format, forAll_).value_or(ValueFormat::Decimal)))
             : QStringLiteral("read once: %1: given up").arg(variableText(variable, false)));
}

void TextReport::givenUp(const VariableLabel &variable, int code)
{
    line(out_,
         QStringLiteral("given up: %1%2: %3")
             .arg(roleText(variable.role), variableText(variable, true), describeResult(code)));
}

void TextReport::workDropped(const std::vector<DroppedItem> &dropped, int)
{
    QStringList items;
    for (const DroppedItem &item : dropped) {
        // A copy, so that the text of a write can stand in for the name while data type, address
        // and station stay those of the variable.
        VariableLabel shown = item.variable;
        if (!item.write.isEmpty())
            shown.name = item.write;
        items.append(roleText(shown.role) + variableText(shown, true));
    }
    line(out_, QStringLiteral("dropped with it: %1").arg(items.join(QStringLiteral("; "))));
}

void TextReport::cycleEnded(int cycle, const std::vector<TagReading> &readings, const LineState &)
{
    // A cycle without readings prints nothing and leaves the table drawn before as it is.
    if (readings.empty())
        return;
    if (!redrawInPlace_) {
        line(out_, watchLine(cycle, readings, forAll_));
        return;
    }
    // Must come before drawTable(), which overwrites the row count of the old table that the erase
    // needs.
    eraseTable();
    table_ = watchTableRows(cycle, readings, forAll_);
    drawTable();
}

void TextReport::linkEvent(const QString &message)
{
    line(err_, QStringLiteral("jetter-host: %1").arg(message));
}

void TextReport::lineChanged(const LineState &state)
{
    // news_ lives as long as the report and picks the stations to tell of from each new state.
    // Only stations are printed here; messages about the link come through linkEvent().
    for (const StationNewsItem &news : news_.since(state)) {
        const StationState &station = news.state;
        // The number goes in first, as it can't contain a placeholder. Word and reason then go in
        // together, so a "%" sequence in the reason isn't replaced.
        QString text = QStringLiteral("jetter-host: station %1 %2: %3")
                           .arg(station.station)
                           .arg(QLatin1String(stationWord(station.condition)), station.reason);
        // The first silence has no count; the third ends with "(3 times so far)".
        if (station.condition == StationCondition::Silent && news.silences > 1)
            text += QStringLiteral(" (%1 times so far)").arg(news.silences);
        line(err_, text);
    }
}

void TextReport::finished(const ExchangeSummary &summary)
{
    // The table stays on the screen above the summary, below the terminal's echo of Ctrl-C.
    drawnRows_ = 0;
    if (redrawInPlace_ && summary.interrupted)
        std::fputc('\n', out_);
    // The rate has one decimal and so can't use counterRow(), but it repeats the widths 20 and 8
    // to stay in the same columns.
    QStringList rows{QStringLiteral("summary: %1 cycles in %2 s")
                         .arg(summary.cycles)
                         .arg(summary.seconds, 0, 'f', 2),
                     counterRow("frames sent", summary.framesSent),
                     counterRow("good replies", summary.goodReplies),
                     counterRow("retries", summary.retries),
                     counterRow("given up", summary.givenUpTotal()) + givenUpCodes(summary),
                     counterRow("late bytes dropped", summary.staleBytesDropped),
                     counterRow("link losses", summary.linkLosses),
                     QStringLiteral("  %1 %2")
                         .arg(QStringLiteral("exchanges/s"), -20)
                         .arg(summary.exchangesPerSecond(), 8, 'f', 1)};
    // The controller's counters, like the soak check below, get a row only when there are some.
    if (!summary.peer.empty()) {
        QStringList counters;
        for (const auto &counter : summary.peer)
            counters.append(QStringLiteral("%1 %2").arg(counter.first).arg(counter.second));
        rows.append(QStringLiteral("  controller: %1").arg(counters.join(QStringLiteral(", "))));
    }
    rows.append(figuresTableRows(summary, forAll_));
    if (!summary.soak.empty()) {
        rows.append(QStringLiteral("  soak check:"));
        for (const auto &figure : summary.soak)
            rows.append(QStringLiteral("    %1 %2").arg(figure.first, -28).arg(figure.second));
        for (const QString &text : summary.soakMismatches)
            rows.append(QStringLiteral("    mismatch: %1").arg(text));
    }
    // Written directly, since line() would draw the table again after each row in redraw mode.
    for (const QString &row : rows)
        std::fprintf(out_, "%s\n", row.toLocal8Bit().constData());
    std::fflush(out_);
}
