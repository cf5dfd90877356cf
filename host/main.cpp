// jetter-host: the reference host. It loads the driver library by its path, hands it the
// settings, the tags, the writes and the once-reads, and runs the exchange loop over a link
// to a controller, printing the values as they come and a summary at the end.
//
// Exit status: 0 nothing given up, 1 a variable was given up, 2 a usage or set-up error.

#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <unistd.h>

#include "cli/host_setup.h"
#include "driverapi/driver_setup.h"
#include "driverapi/start_requests.h"
#include "exchange/exchange_loop.h"
#include "exchange/interruptible_wait.h"
#include "exchange/work_repeater.h"
#include "report/json_report.h"
#include "report/text_report.h"
#include "soak_check.h"

namespace {
constexpr int kNothingGivenUp = 0;
constexpr int kSomethingGivenUp = 1;
constexpr int kSetupError = 2;
constexpr int kSoakMismatch = 3;

int setupError(const QString &message, bool usage)
{
    std::fprintf(stderr, "jetter-host: %s\n", message.toLocal8Bit().constData());
    if (usage)
        std::fprintf(stderr, "Try 'jetter-host --help'.\n");
    return kSetupError;
}

std::unique_ptr<HostReport> makeReport(bool json)
{
    if (json)
        return std::make_unique<JsonReport>(stdout);
    return std::make_unique<TextReport>(stdout, stderr, isatty(fileno(stdout)) != 0);
}

// The soak check's rules from the settings; memory counts from a tenth of the run on.
SoakRules soakRules(const HostRun &run)
{
    SoakRules rules;
    rules.delimited = run.options.driver.framing == WireFraming::Delimited;
    rules.station = run.options.driver.station;
    rules.retryLimit = run.options.driver.retryLimit;
    rules.perVariableStation = run.options.driver.perVariableStation;
    rules.checkCode = run.options.driver.checkCode;
    rules.callbackTag = run.options.driver.callbackTag;
    rules.tags = run.tags;
    const std::uint64_t planned = run.options.exchanges.value_or(1000000);
    rules.warmUpExchanges = planned / 10;
    rules.sampleEvery = std::min<std::uint64_t>(10000, std::max<std::uint64_t>(100, planned / 200));
    return rules;
}
} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const ParsedOptions parsed = parseHostOptions(arguments);
    if (!parsed.error.isEmpty())
        return setupError(parsed.error, true);
    if (parsed.options.help) {
        std::fputs(usageText().toLocal8Bit().constData(), stdout);
        return kNothingGivenUp;
    }

    HostRun run;
    QString error;
    if (!readWork(parsed.options, run, error))
        return setupError(error, true);
    installInterruptHandlers();
    if (!openResources(run, error))
        return setupError(error, false);

    const DriverApi &api = run.driver->api();
    ComInfo settings;
    fillComInfo(settings, run.options.driver);
    handOverSettings(api, settings);
    handOverTags(api, run.tags);

    const std::unique_ptr<HostReport> report = makeReport(run.options.json);
    report->started(
        {run.driver->path(), run.link->description(), run.options.driver.framing, run.tags.size()});
    // --soak-check: the link is the built-in controller (the options allow no other).
    std::unique_ptr<SoakCheck> soak;
    WorkNumbering numbering;
    if (run.options.soakCheck) {
        soak = std::make_unique<SoakCheck>(soakRules(run), static_cast<SimulatedLink &>(*run.link));
        numbering.numberHostIds = true;
        numbering.writeQueued = [&soak](const QueuedWrite &write) { soak->writeQueued(write); };
        numbering.onceReadQueued = [&soak](const OnceRead &read, std::int32_t hostId) {
            soak->onceReadQueued(read, hostId);
        };
    }
    PendingWork work(run.options.driver.perVariableStation);
    queueWrites(api, settings, run.writes, work, *report, numbering);
    if (!queueOnceReads(api, settings, run.onceReads, work, error, numbering))
        return setupError(error, false);

    LoopSettings loopSettings;
    loopSettings.cycles = run.options.cycles;
    loopSettings.timeoutMs = run.options.timeoutMs;
    loopSettings.gapMs = run.options.gapMs;
    loopSettings.reportCycles = !run.options.quiet;
    loopSettings.exchanges = run.options.exchanges;
    std::unique_ptr<WorkRepeater> repeater;
    if (run.options.repeatWorkEvery > 0) {
        repeater = std::make_unique<WorkRepeater>(api, settings, run.writes, run.onceReads, work,
                                                  *report, numbering, run.options.repeatWorkEvery);
        loopSettings.observers.push_back(repeater.get());
    }
    if (soak)
        loopSettings.observers.push_back(soak.get());
    ExchangeLoop loop(api, settings, *run.link, run.tags, work, *report, run.trace.get(),
                      loopSettings);
    ExchangeSummary summary = loop.run();
    if (soak) {
        summary.soak = soak->figures();
        summary.soakMismatches = soak->mismatchTexts();
    }
    report->finished(summary);
    if (soak && soak->mismatches() > 0)
        return kSoakMismatch;
    return summary.givenUpTotal() > 0 ? kSomethingGivenUp : kNothingGivenUp;
}
