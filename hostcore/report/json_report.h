// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_REPORT_JSON_REPORT_H
#define JETTER_HOSTCORE_REPORT_JSON_REPORT_H

// The report for scripts: one JSON object a line on standard output, each with an "event"
// of start, write, written, once-read, given-up, dropped, cycle, link, line or summary.
//
//     {"event":"cycle","cycle":2,"values":{"speed":1234,"levels":null},
//      "quality":{"speed":"good","levels":"given-up"},
//      "lastGood":{"speed":"2026-12-30T10:49:00.123Z","levels":null},
//      "link":"up","stations":{"1":"up"}}
//     {"event":"given-up","code":41,"meaning":"no reply","name":"speed",...}
//     {"event":"line","link":{"state":"up","since":...,"reason":"open"},
//      "stations":{"1":{"state":"silent","since":...,"reason":"no reply within 250 ms"}}}
//
// A tag's quality is a word of exchange/quality_table.h; its value and its last good read are
// null when it never had one. A line event comes at the start and whenever the link's or a
// station's state changes (report/line_state_json.h). The summary holds the run's
// counters, then "tags", an object a tag with its figures and its value at the end, and
// "work" with "writes" and "onceReads", the figures of all writes and all once-reads. Their
// keys sort after the run's own counters, so the first "retries" of the line is the run's:
//
//     {"name":"speed","frames":5,"retries":0,"givenUp":{},"givenUpTotal":0,
//      "roundTripUs":{"min":12,"median":15,"p99":20,"max":20},"value":1234,...}
//
// Round trips are whole microseconds, null when no frame was sent.
//
// Values are numbers, signed as the image holds them. Where a format is asked for a value
// (tags/value_format.h: its tag's own, or `forAll`), "text" adds it as the format writes it,
// beside the number: in a cycle an object of the tags that have one, in a once-read and in
// the summary's tag the value's own:
//
//     {"event":"cycle",...,"values":{"speed":1234,"lamp":0},"text":{"speed":"0x000004D2"}}

#include <nlohmann/json_fwd.hpp>

#include <cstdio>
#include <optional>

#include "hostcore/report/host_report.h"
#include "hostcore/report/json_line.h"

class JsonReport : public HostReport {
public:
    explicit JsonReport(std::FILE *out, std::optional<ValueFormat> forAll = std::nullopt);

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
    void writeEvent(const char *event, nlohmann::json object);
    void writeLine(std::string_view line);
    void writeFullLine(std::string_view line); // with its newline
    void variableMembers(const VariableLabel &variable, std::string_view event,
                         std::string_view finished = {});

    std::FILE *out_;
    int descriptor_; // out_'s, or -1 for a stream in memory
    std::optional<ValueFormat> forAll_;
    JsonLine line_; // the line of a write's or once-read's event, its room kept
};

#endif
