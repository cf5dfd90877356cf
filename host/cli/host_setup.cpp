#include "cli/host_setup.h"

#include <QFile>

#include "cli/tag_definitions.h"
#include "cli/target_text.h"
#include "cli/write_text.h"
#include "links/simulated_link.h"
#include "links/tcp_link.h"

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

std::unique_ptr<Link> makeLink(const HostOptions &options)
{
    switch (options.link) {
    case LinkKind::Tcp:
        return std::make_unique<TcpLink>(options.tcpHost, options.tcpPort);
    case LinkKind::Serial:
        return std::make_unique<SerialLink>(options.serial);
    case LinkKind::InProcess:
        break;
    }
    return std::make_unique<SimulatedLink>(options.simulator);
}
} // namespace

bool readWork(const HostOptions &options, HostRun &run, QString &error)
{
    run.options = options;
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
    run.tags = definitions.tags();

    for (const QString &text : options.writes) {
        QString reason;
        std::optional<WriteRequest> write = parseWriteRequest(text, run.tags, reason);
        if (!write) {
            error = QStringLiteral("--write %1: %2").arg(text, reason);
            return false;
        }
        if (!checkStation(options, write->target, text, error))
            return false;
        run.writes.push_back(*write);
    }
    for (const QString &text : options.onceReads) {
        QString reason;
        std::optional<VariableTarget> target = parseTarget(text, run.tags, reason);
        if (!target) {
            error = QStringLiteral("--read-once %1: %2").arg(text, reason);
            return false;
        }
        if (!checkStation(options, *target, text, error))
            return false;
        run.onceReads.push_back(*target);
    }
    if (run.tags.empty() && run.writes.empty() && run.onceReads.empty()) {
        error = QStringLiteral("nothing to do: give tags (--tags FILE or --tag), --write or "
                               "--read-once");
        return false;
    }
    return true;
}

bool openResources(HostRun &run, QString &error)
{
    const QString path =
        run.options.driverPath.isEmpty() ? DriverLibrary::defaultPath() : run.options.driverPath;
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
