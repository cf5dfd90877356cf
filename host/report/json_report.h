#ifndef JETTER_HOST_REPORT_JSON_REPORT_H
#define JETTER_HOST_REPORT_JSON_REPORT_H

// The report for scripts: one JSON object a line on standard output, each with an "event"
// of start, write, written, once-read, given-up, dropped, cycle, link or summary.
//
//     {"event":"cycle","cycle":2,"values":{"speed":1234,"levels":[1,2,3]}}
//     {"event":"given-up","code":41,"meaning":"no reply","name":"speed",...}

#include <nlohmann/json_fwd.hpp>

#include <cstdio>

#include "report/host_report.h"

class JsonReport : public HostReport {
public:
    explicit JsonReport(std::FILE *out) : out_(out) {}

    void started(const RunDescription &run) override;
    void writeHandedOver(const WriteRequest &write, WriteRoute route, const QString &note) override;
    void writeFinished(const VariableLabel &variable) override;
    void onceReadFinished(const VariableLabel &variable, bool finishedWell,
                          const std::vector<std::int32_t> &values) override;
    void givenUp(const VariableLabel &variable, int code) override;
    void workDropped(const std::vector<DroppedItem> &dropped, int writeEntries) override;
    void cycleEnded(int cycle, const std::vector<TagReading> &readings) override;
    void linkEvent(const QString &message) override;
    void finished(const ExchangeSummary &summary) override;

private:
    void writeEvent(const char *event, nlohmann::json object);

    std::FILE *out_;
};

#endif
