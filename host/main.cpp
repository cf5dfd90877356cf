// SPDX-License-Identifier: MIT
// jetter-host: the reference host. It loads the driver library by its path, hands it the
// settings, the tags, the writes and the once-reads, and runs the exchange loop over a link
// to a controller, printing the values as they come and a summary at the end.
//
// Exit status: 0 nothing given up, 1 a variable was given up (or a write purged after a
// give-up), 2 a usage or set-up error, work that cannot reach the controller among them.

#include <memory>

#include "host/cli/host_setup.h"
#include "hostcore/driverapi/default_driver.h"
#include "hostcore/exchange/host_session.h"
#include "hostcore/report/standard_report.h"

namespace {
// clang-format off
const ProgramText kHostProgram = {
    "jetter-host",
    "Polls a controller through the driver library: reads the tags over and over, writes\n"
    "and reads once what the options ask, prints the values and, at the end or on Ctrl-C,\n"
    "a summary.\n",
    "  jetter-host -t examples/tags.txt --live -c 3 -w speed=1234 -r speed\n"
    "  jetter-host --tcp 127.0.0.1:5020 -f length-prefixed -t plant.txt --trace\n"
    "  jetter-host --serial /dev/ttyUSB0 --baud 19200 --parity even -t plant.txt -j\n",
    "Exit status: 0 when no variable was given up, 1 when one was or a write did not\n"
    "reach the controller, 2 for a usage or set-up error (a bad option or tag file, work\n"
    "that cannot reach the controller, a driver that cannot be loaded, a link that cannot\n"
    "be opened).\n",
    true,
    // The build's libjetter.so beside the program, or for the jetter-host that is installed
    // the installed one (host/CMakeLists.txt).
    defaultDriverPath(),
};
// clang-format on
} // namespace

int main(int argc, char **argv)
{
    HostRun run;
    if (const std::optional<int> status = prepareRun(argc, argv, kHostProgram, makeHostLink, run))
        return *status;
    const std::unique_ptr<HostReport> report =
        makeStandardReport(run.options.json, run.options.format);
    ExchangeSummary summary;
    QString error;
    if (!runSession({*run.driver, *run.link, run.trace.get(), *report}, run.work,
                    sessionSettings(run.options), summary, error))
        return setupError(kHostProgram, error, false);
    return exitStatusOf(summary);
}
