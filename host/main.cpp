// jetter-host: the reference host. It loads the driver library by its path, hands it the
// settings, the tags, the writes and the once-reads, and runs the exchange loop over a link
// to a controller, printing the values as they come and a summary at the end.
//
// Exit status: 0 nothing given up, 1 a variable was given up, 2 a usage or set-up error.

#include <QStringList>

#include <cstdio>
#include <memory>

#include <unistd.h>

#include "driver_setup.h"
#include "exchange_loop.h"
#include "host_setup.h"
#include "interruptible_wait.h"
#include "json_report.h"
#include "start_requests.h"
#include "text_report.h"

namespace {
constexpr int kNothingGivenUp = 0;
constexpr int kSomethingGivenUp = 1;
constexpr int kSetupError = 2;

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
    PendingWork work(run.options.driver.perVariableStation);
    queueWrites(api, settings, run.writes, work, *report);
    if (!queueOnceReads(api, settings, run.onceReads, work, error))
        return setupError(error, false);

    ExchangeLoop loop(api, settings, *run.link, run.tags, work, *report, run.trace.get(),
                      {run.options.cycles, run.options.timeoutMs, run.options.gapMs});
    const ExchangeSummary summary = loop.run();
    report->finished(summary);
    return summary.givenUpTotal() > 0 ? kSomethingGivenUp : kNothingGivenUp;
}
