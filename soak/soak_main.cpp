// SPDX-License-Identifier: MIT
// jetter-soak: the fault soak's checker as a program. It runs like jetter-host with the
// built-in simulated controller, and checks every exchange against the controller's own
// record of what it injected (soak/soak_check.h): result codes, retries, give-ups, purges
// and callbacks. Writes and once-reads get hostId 0, 1, 2, ... so that result codes show
// them. The summary adds the check's figures and the resident memory.
//
// Exit status: 0 nothing given up, 1 a variable was given up, 2 a usage or set-up error,
// 3 the check found a mismatch.

#include <algorithm>
#include <memory>

#include "host/cli/host_setup.h"
#include "hostcore/exchange/host_session.h"
#include "hostcore/links/link_factory.h"
#include "hostcore/report/standard_report.h"
#include "soak/soak_check.h"

namespace {
constexpr int kExitMismatch = 3;

// clang-format off
const ProgramText kSoakProgram = {
    "jetter-soak",
    "Runs the driver against the built-in simulated controller, as jetter-host does, and\n"
    "checks every exchange against what the controller injected: result codes, retries,\n"
    "give-ups, purges and callbacks. Replies must come within --timeout. Writes and\n"
    "once-reads get hostId 0, 1, 2, ...; the summary adds the check's figures and the\n"
    "resident memory.\n",
    "  jetter-soak --tag a:6:1 -w 6:500=7 -r 6:700 --repeat-work 1 --drop 2 --short 2 \\\n"
    "      --garbage 2 --gap 0 --timeout 1 --exchanges 100000 -q -j\n",
    "Exit status: 0 when no variable was given up, 1 when one was, 2 for a usage or\n"
    "set-up error, 3 when the check found a mismatch.\n",
    false,
    "../lib/libjetter.so", // the build's, beside the program
};
// clang-format on

// The check's rules from the settings; memory counts from a tenth of the run on.
SoakRules soakRules(const HostRun &run)
{
    SoakRules rules;
    rules.delimited = run.options.driver.framing == WireFraming::Delimited;
    rules.station = run.options.driver.station;
    rules.retryLimit = run.options.driver.retryLimit;
    rules.perVariableStation = run.options.driver.perVariableStation;
    rules.checkCode = run.options.driver.checkCode;
    rules.callbackTag = run.options.driver.callbackTag;
    rules.tags = run.work.tags;
    const std::uint64_t planned = run.options.exchanges.value_or(1000000);
    rules.warmUpExchanges = planned / 10;
    rules.sampleEvery = std::min<std::uint64_t>(10000, std::max<std::uint64_t>(100, planned / 200));
    return rules;
}
} // namespace

int main(int argc, char **argv)
{
    HostRun run;
    SimulatedLink *controller = nullptr;
    // The built-in controller, keeping its record of what it served for the check.
    const LinkMaker recordingController = [&controller](const HostOptions &options) {
        LinkSettings settings = options.link;
        settings.builtIn.recordServed = true;
        std::unique_ptr<SimulatedLink> link = makeBuiltInLink(settings, options.driver.framing);
        controller = link.get();
        return std::unique_ptr<Link>(std::move(link));
    };
    if (const std::optional<int> status =
            prepareRun(argc, argv, kSoakProgram, recordingController, run))
        return *status;

    SoakCheck check(soakRules(run), *controller);
    SessionSettings settings = sessionSettings(run.options);
    settings.numbering.numberHostIds = true;
    settings.numbering.writeQueued = [&check](const QueuedWrite &write) {
        check.writeQueued(write);
    };
    settings.numbering.onceReadQueued = [&check](const OnceRead &read, std::int32_t hostId) {
        check.onceReadQueued(read, hostId);
    };
    settings.loop.observers.push_back(&check);
    settings.beforeSummary = [&check](ExchangeSummary &summary) {
        summary.soak = check.figures();
        summary.soakMismatches = check.mismatchTexts();
    };

    const std::unique_ptr<HostReport> report =
        makeStandardReport(run.options.json, run.options.format);
    ExchangeSummary summary;
    QString error;
    if (!runSession({*run.driver, *run.link, run.trace.get(), *report}, run.work, settings, summary,
                    error))
        return setupError(kSoakProgram, error, false);
    return check.mismatches() > 0 ? kExitMismatch : exitStatusOf(summary);
}
