// SPDX-License-Identifier: MIT
#include "gateway/log/log_report.h"

#include "gateway/log/log.h"

// Turns the loop's reports into log lines, with the level chosen by the event: start, summary and
// stations that are not silent are Info; link events, give-ups and silent stations are Warning.
// Two things last between calls: the give-up counts by name and news_, through which each line
// state passes.
void LogReport::started(const RunDescription &run)
{
    logLine(LogLevel::Info, "polling " + std::to_string(run.tags) + " tags over " +
                                run.link.toStdString() + " with " + run.driverPath.toStdString());
}

void LogReport::givenUp(const VariableLabel &variable, int code)
{
    // A dead controller gives every tag up every cycle: the first of each name, then one in a
    // hundred.
    const std::string name = variable.name.toStdString();
    // A new name starts at 0 in the map, so its first give-up makes 1. Counts 1, 100 and 200 are
    // logged, 2 to 99 only counted; the count is per name, whatever the code.
    const std::uint64_t seen = ++givenUpCounts_[name];
    if (seen == 1 || seen % 100 == 0)
        logLine(LogLevel::Warning, name + " given up with code " + std::to_string(code) + " (" +
                                       std::to_string(seen) + " times so far)");
}

void LogReport::linkEvent(const QString &message)
{
    logLine(LogLevel::Warning, message.toStdString());
}

void LogReport::lineChanged(const LineState &line)
{
    for (const StationNewsItem &news : news_.since(line)) {
        const StationState &station = news.state;
        const bool silent = station.condition == StationCondition::Silent;
        // The count is added from the second silence on, so a first one reads without "(1 times so
        // far)".
        logLine(silent ? LogLevel::Warning : LogLevel::Info,
                "station " + std::to_string(station.station) + " " +
                    stationWord(station.condition) + ": " + station.reason.toStdString() +
                    (silent && news.silences > 1
                         ? " (" + std::to_string(news.silences) + " times so far)"
                         : ""));
    }
}

void LogReport::finished(const ExchangeSummary &summary)
{
    logLine(LogLevel::Info, "stopped after " + std::to_string(summary.exchanges) +
                                " exchanges, " + std::to_string(summary.cycles) + " cycles, " +
                                std::to_string(summary.givenUpTotal()) + " given up");
}
