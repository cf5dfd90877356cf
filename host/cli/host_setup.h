// SPDX-License-Identifier: MIT
#ifndef JETTER_HOST_CLI_HOST_SETUP_H
#define JETTER_HOST_CLI_HOST_SETUP_H

// From the command line to a run that is ready to start: the options read, the tags, writes
// and once-reads read and checked, the driver loaded, the trace and the link opened. Any
// failure here is a usage or set-up error: a message and exit status 2, before a single
// frame is sent.

#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "host/cli/host_options.h"
#include "hostcore/driverapi/driver_library.h"
#include "hostcore/exchange/exit_status.h"
#include "hostcore/exchange/host_session.h"
#include "hostcore/links/link.h"
#include "hostcore/report/frame_trace.h"

struct HostRun {
    HostOptions options;
    HostWork work;
    std::unique_ptr<DriverLibrary> driver;
    std::unique_ptr<FrameTrace> trace; // null without --trace
    std::unique_ptr<Link> link;
};

// Makes the link the options ask for, not yet open.
using LinkMaker = std::function<std::unique_ptr<Link>(const HostOptions &)>;

// The link of --tcp or --serial, or the built-in simulated controller, from the core's link
// factory.
std::unique_ptr<Link> makeHostLink(const HostOptions &options);

// Everything before the first exchange. Returns the exit status when the program is to end
// now: after --help or --version, or with a message on standard error after a usage or
// set-up error; none when the run is ready.
std::optional<int> prepareRun(int argc, const char *const *argv, const ProgramText &program,
                              const LinkMaker &makeLink, HostRun &run);

// The session's settings from the options: the core's from the link, timing and driver
// settings, and when the run stops and what it shows.
SessionSettings sessionSettings(const HostOptions &options);

// "PROGRAM: message" on standard error, after a usage error with a pointer to --help;
// returns kExitSetupError.
int setupError(const ProgramText &program, const QString &message, bool usage);

#endif
