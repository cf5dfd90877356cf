// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_REPORT_TEXT_REPORT_H
#define JETTER_HOSTCORE_REPORT_TEXT_REPORT_H

// The report for people: events as lines on standard output, link trouble and stations that
// fall silent or answer again on standard error, and the watch table. On a terminal the table stays
// at the bottom and is redrawn in place, with the event lines scrolling above it; elsewhere each
// cycle is one line.

#include <QStringList>

#include <cstdio>
#include <optional>

#include "hostcore/report/host_report.h"

class TextReport : public HostReport {
public:
    // Values in the format asked for each (its tag's own, else `forAll`), else signed decimal.
    TextReport(std::FILE *out, std::FILE *err, bool redrawInPlace,
               std::optional<ValueFormat> forAll = std::nullopt);

    void started(const RunDescription &run) override;
    void writeHandedOver(const WriteRequest &write, WriteRoute route, const QString &note) override;
    void writeFinished(const VariableLabel &variable) override;
    void onceReadFinished(const VariableLabel &variable, bool finishedWell,
                          const std::vector<std::int32_t> &values) override;
    void givenUp(const VariableLabel &variable, int code) override;
    void workDropped(const std::vector<DroppedItem> &dropped, int writeEntries) override;
    void cycleEnded(int cycle, const std::vector<TagReading> &readings,
                    const LineState &line) override;
    void linkEvent(const QString &message) override;
    void lineChanged(const LineState &line) override;
    void finished(const ExchangeSummary &summary) override;

private:
    void line(std::FILE *stream, const QString &text);
    void eraseTable();
    void drawTable();

    std::FILE *out_;
    std::FILE *err_;
    bool redrawInPlace_;
    QStringList table_;
    int drawnRows_ = 0;
    StationNews news_;
    std::optional<ValueFormat> forAll_;
};

// "speed (data type 6 at 500)", "levels (data type 3 at 100, 4 elements, station 2)"
QString variableText(const VariableLabel &variable, bool withStation);

// "write ", "once-read " or nothing for a tag's cyclic read.
QString roleText(VariableRole role);

#endif
