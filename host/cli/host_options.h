// SPDX-License-Identifier: MIT
#ifndef JETTER_HOST_CLI_HOST_OPTIONS_H
#define JETTER_HOST_CLI_HOST_OPTIONS_H

// The command line of jetter-host and jetter-soak, read into one record. Nothing here touches
// the driver or a link; a wrong option is a message for the user and exit status 2.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

#include "driverapi/driver_setup.h"
#include "driverapi/wire_framing.h"
#include "links/serial_link.h"
#include "sim/simulated_controller.h"

enum class LinkKind { InProcess, Tcp, Serial };

struct HostOptions {
    QString driverPath; // empty: the program's default driver
    QStringList tagFiles;
    QStringList tagOptions;
    QStringList writes;
    QStringList onceReads;
    std::optional<int> cycles;              // none: until interrupted
    std::optional<std::uint64_t> exchanges; // stop after this many exchanges
    int repeatWorkEvery = 0; // cycles between batches of the writes and once-reads; 0: once
    // Milliseconds. The timeout's default depends on the link (cli/reply_timeout.h); the
    // interval runs from the start of a cycle to the start of the next; reconnectMaxMs is the
    // longest pause before a lost link is opened again.
    std::optional<double> timeoutMs;
    double gapMs = 0;
    double intervalMs = 0;
    double reconnectMaxMs = 5000;
    bool trace = false;
    QString traceFile; // empty: standard error
    bool json = false;
    bool quiet = false; // no values per cycle, only the summary
    LinkKind link = LinkKind::InProcess;
    QString tcpHost;
    std::uint16_t tcpPort = 0;
    SerialSettings serial;
    // The link is timed as a serial line at `serial`'s settings: --serial, or --baud with --tcp
    // (a gateway to a line) or with the built-in controller, which then keeps the line's timing.
    bool serialLine = false;
    // --baud was given: the line's own rate, so that a reply sooner than its bytes could cross
    // the line is known for an earlier request's (exchange/late_replies.h).
    bool lineTimed = false;
    std::optional<double> maxAgeMs; // none: three times the longest pass, at least a second
    double turnaroundMs = 1; // the built-in controller's time from a request to its reply
    DriverSettings driver;
    SimOptions simulator; // the in-process controller; its framing follows driver.framing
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
