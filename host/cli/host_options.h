// SPDX-License-Identifier: MIT
#ifndef JETTER_HOST_CLI_HOST_OPTIONS_H
#define JETTER_HOST_CLI_HOST_OPTIONS_H

// The command line of jetter-host and jetter-soak, read into one record. Nothing here touches
// the driver or a link; a wrong option is a message for the user and exit status 2.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "hostcore/driverapi/driver_setup.h"
#include "hostcore/driverapi/wire_framing.h"
#include "hostcore/exchange/timing_settings.h"
#include "hostcore/links/link_settings.h"
#include "hostcore/tags/value_format.h"

struct HostOptions {
    QString driverPath; // empty: the program's default driver
    QStringList tagFiles;
    QStringList tagOptions;
    QStringList writes;
    QStringList onceReads;
    std::optional<int> cycles;              // none: until interrupted
    std::optional<std::uint64_t> exchanges; // stop after this many exchanges
    int repeatWorkEvery = 0; // cycles between batches of the writes and once-reads; 0: once
    bool trace = false;
    QString traceFile; // empty: standard error
    bool json = false;
    bool quiet = false; // no values per cycle, only the summary
    std::optional<ValueFormat> format; // of every value whose tag has none of its own
    // The link, the loop's timing (its timeout's default depends on the link,
    // hostcore/links/reply_timeout.h) and the driver's settings, as the core takes them.
    LinkSettings link;
    TimingSettings timing;
    DriverSettings driver;
    bool help = false;
    bool version = false;
};

// The program that reads the options: its name, what its help says, and whether it takes
// the link options (jetter-soak runs only with the built-in controller).
struct ProgramText {
    const char *name;
    const char *summary;    // the lines after "Usage:"
    const char *examples;   // lines of "  command"
    const char *exitStatus; // the closing paragraph
    bool linkOptions;
    const char *defaultDriver; // the driver to load without --driver, from the program's folder
};

struct ParsedOptions {
    HostOptions options;
    QString error; // a usage error, or empty
};

// `argv` with the program name first, as main() has it.
ParsedOptions parseHostOptions(int argc, const char *const *argv, const ProgramText &program);

// The --help text.
QString usageText(const ProgramText &program);

// The --version line: "jetter-host 0.3.0".
QString versionText(const ProgramText &program);

#endif
