// SPDX-License-Identifier: MIT
#include "host/cli/host_setup.h"

#include <QFile>

#include <cstdio>

#include "host/cli/target_text.h"
#include "host/cli/write_text.h"
#include "hostcore/exchange/interruptible_wait.h"
#include "hostcore/exchange/session_settings.h"
#include "hostcore/links/link_factory.h"
#include "hostcore/links/reply_timeout.h"
#include "hostcore/tags/tag_definitions.h"
#include "hostcore/work/reach_checks.h"

namespace {
// A station after NAME@ only means something when every variable keeps its own.
bool checkStation(const HostOptions &options, const VariableTarget &target, const QString &text,
                  QString &error)
{
    if (target.station && !options.driver.perVariableStation) {
        error = QStringLiteral("'%1': a station of its own needs --per-variable-station").arg(text);
        return false;
    }
    return true;
}

// The tags, writes and once-reads the options name; false with `error` set.
bool readWork(const HostOptions &options, HostWork &work, QString &error)
{
    TagDefinitions definitions;
    for (const QString &file : options.tagFiles) {
        if (!definitions.readFile(file)) {
            error = definitions.error();
            return false;
        }
    }
    for (const QString &tag : options.tagOptions) {
        if (!definitions.addOption(tag)) {
            error = definitions.error();
            return false;
        }
    }
    work.tags = definitions.tags();

    for (const QString &text : options.writes) {
        QString reason;
        std::optional<WriteRequest> write = parseWriteRequest(text, work.tags, reason);
        if (!write) {
            error = QStringLiteral("--write %1: %2").arg(text, reason);
            return false;
        }
        if (!checkStation(options, write->target, text, error))
            return false;
        work.writes.push_back(*write);
    }
    for (const QString &text : options.onceReads) {
        QString reason;
        std::optional<VariableTarget> target = parseTarget(text, work.tags, reason);
        if (!target) {
            error = QStringLiteral("--read-once %1: %2").arg(text, reason);
            return false;
        }
        if (!checkStation(options, *target, text, error))
            return false;
        work.onceReads.push_back(*target);
    }
    if (work.tags.empty() && work.writes.empty() && work.onceReads.empty()) {
        error = QStringLiteral("nothing to do: give tags (--tags FILE or --tag), --write or "
                               "--read-once");
        return false;
    }
    return checkWorkReachesController(options.driver, work, error);
}

// Loads the driver and opens the trace and the link; false with `error` set.
bool openResources(const ProgramText &program, const LinkMaker &makeLink, HostRun &run,
                   QString &error)
{
    const QString path = run.options.driverPath.isEmpty()
                             ? DriverLibrary::besideProgram(QLatin1String(program.defaultDriver))
                             : run.options.driverPath;
    run.driver = DriverLibrary::load(path, error);
    if (!run.driver)
        return false;

    if (run.options.trace) {
        std::FILE *out = stderr;
        if (!run.options.traceFile.isEmpty()) {
            out = std::fopen(QFile::encodeName(run.options.traceFile).constData(), "w");
            if (out == nullptr) {
                error = QStringLiteral("cannot write the trace file %1").arg(run.options.traceFile);
                return false;
            }
        }
        run.trace = std::make_unique<FrameTrace>(out, out != stderr);
    }

    run.link = makeLink(run.options);
    QString reason;
    if (!run.link->open(reason)) {
        error = QStringLiteral("%1: %2").arg(run.link->description(), reason);
        return false;
    }
    return true;
}
} // namespace

std::unique_ptr<Link> makeHostLink(const HostOptions &options)
{
    return makeLink(options.link, options.driver.framing);
}

std::optional<int> prepareRun(int argc, const char *const *argv, const ProgramText &program,
                              const LinkMaker &makeLink, HostRun &run)
{
    const ParsedOptions parsed = parseHostOptions(argc, argv, program);
    if (!parsed.error.isEmpty())
        return setupError(program, parsed.error, true);
    if (parsed.options.help || parsed.options.version) {
        const QString text = parsed.options.help ? usageText(program) : versionText(program);
        std::fputs(text.toLocal8Bit().constData(), stdout);
        return kExitNothingGivenUp;
    }
    run.options = parsed.options;
    QString error;
    if (!readWork(run.options, run.work, error))
        return setupError(program, error, true);
    if (!run.options.timing.timeoutMs)
        run.options.timing.timeoutMs =
            defaultTimeoutMs(run.options.link, longestFrames(run.options.driver.framing, run.work.tags,
                                                        run.work.writes, run.work.onceReads));
    installInterruptHandlers();
    if (!openResources(program, makeLink, run, error))
        return setupError(program, error, false);
    return std::nullopt;
}

SessionSettings sessionSettings(const HostOptions &options)
{
    SessionSettings settings = ::sessionSettings(options.driver, options.link, options.timing);
    settings.loop.cycles = options.cycles;
    settings.loop.reportCycles = !options.quiet;
    settings.loop.exchanges = options.exchanges;
    settings.repeatWorkEvery = options.repeatWorkEvery;
    return settings;
}

int setupError(const ProgramText &program, const QString &message, bool usage)
{
    std::fprintf(stderr, "%s: %s\n", program.name, message.toLocal8Bit().constData());
    if (usage)
        std::fprintf(stderr, "Try '%s --help'.\n", program.name);
    return kExitSetupError;
}

