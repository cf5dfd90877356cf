// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_LOG_LOG_REPORT_H
#define JETTER_GATEWAY_LOG_LOG_REPORT_H

// What the exchange loop reports, as the gateway's log: the start, link events, stations
// that fall silent or answer again, variables given up, and the summary at the end. Values are not
// logged: they go out over Modbus and MQTT.

#include <map>
#include <string>

#include "hostcore/report/host_report.h"

class LogReport : public HostReport {
public:
    void started(const RunDescription &run) override;
    void writeHandedOver(const WriteRequest &, WriteRoute, const QString &) override {}
    void writeFinished(const VariableLabel &) override {}
    void onceReadFinished(const VariableLabel &, bool, const std::vector<std::int32_t> &) override
    {
    }
    void givenUp(const VariableLabel &variable, int code) override;
    void workDropped(const std::vector<DroppedItem> &, int) override {}
    void cycleEnded(int, const std::vector<TagReading> &, const LineState &) override {}
    void linkEvent(const QString &message) override;
    void lineChanged(const LineState &line) override;
    void finished(const ExchangeSummary &summary) override;

private:
    std::map<std::string, std::uint64_t> givenUpCounts_;
    StationNews news_;
};

#endif
