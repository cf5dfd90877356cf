// SPDX-License-Identifier: MIT
#include "host/cli/host_options.h"

#include <CLI/CLI.hpp>
#include <QSet>

#include <functional>
#include <map>

#include "hostcore/links/serial_line_setup.h"
#include "hostcore/tags/number_text.h"
#include "hostcore/work/variable_target.h"
#include "jetter/version.h"

namespace {
// A poll longer than ten minutes, or a gap as long, is a typing error.
constexpr std::int64_t kLongestWaitMs = 600000;

// The group decides more than the heading in the help. offered() leaves Link out for a program
// without links, and crossCheck() refuses Simulator options as a group, so moving an option to
// another group changes where it is accepted.
enum class Group { Driver, Tags, Work, Run, Output, Link, Simulator };

// The state of one reading of the command line. Values go straight into `out`, a reference to the
// settings being filled, so a reading that fails part way leaves the earlier options applied.
// `given` is needed because a setting that holds its default does not show whether its option was
// on the line, and crossCheck() has to know.
struct Parse {
    HostOptions &out;
    QSet<QString> given; // the long names of the options given
    QString refusal;     // why a value was refused, where more than what was expected
};

// Applies a value; false when the value is not what the option takes.
using Apply = std::function<bool(Parse &, const QString &)>;

// One row of the table from which both the parser and the help text are built. `expected` may be
// null only where `apply` cannot fail, as with the switches: the error message reads it when
// `apply` returns false and has set no refusal of its own. `valueName` also decides whether CLI11
// gets a flag or an option with a value.
struct OptionEntry {
    const char *name;      // the long name
    const char *shortName; // "-t", or null
    const char *valueName; // null for a switch
    Group group;
    const char *help;
    const char *expected; // what a bad value should have been
    Apply apply;
};

// `field` is a plain function pointer that finds the setting within the options, so the table can
// pass a lambda without captures. The bounds must fit in 32 bits, because the cast does not check:
// --retries passes 0 to 1000. A refused number leaves the setting as it was.
Apply integerInto(std::int32_t &(*field)(HostOptions &), std::int64_t min, std::int64_t max)
{
    return [field, min, max](Parse &parse, const QString &value) {
        const std::optional<std::int64_t> number = parseIntegerIn(value, min, max);
        if (number)
            field(parse.out) = static_cast<std::int32_t>(*number);
        return number.has_value();
    };
}

// The counterpart for settings declared as int. A function that returns a reference must match the
// field's type exactly, so the two kinds of field each have their helper.
Apply intInto(int &(*field)(HostOptions &), std::int64_t min, std::int64_t max)
{
    return [field, min, max](Parse &parse, const QString &value) {
        const std::optional<std::int64_t> number = parseIntegerIn(value, min, max);
        if (number)
            field(parse.out) = static_cast<int>(*number);
        return number.has_value();
    };
}

// Milliseconds, whole or a fraction such as 12.5.
Apply millisecondsInto(double &(*field)(HostOptions &), double min)
{
    // `min` is a parameter, but the upper end is the same for each wait. The table passes 0, so a
    // pause can be switched off by naming it.
    return [field, min](Parse &parse, const QString &value) {
        const std::optional<double> ms = parseDecimalIn(value, min, kLongestWaitMs);
        if (ms)
            field(parse.out) = *ms;
        return ms.has_value();
    };
}

// Milliseconds from 1 on, into a setting that has a default of its own when not given.
Apply optionalMillisecondsInto(std::optional<double> &(*field)(HostOptions &))
{
    // A time of 0 is refused here, unlike for the pauses. The setting stays empty unless the
    // option is given, and this is how a chosen time is told from the default.
    return [field](Parse &parse, const QString &value) {
        const std::optional<double> ms = parseDecimalIn(value, 1, kLongestWaitMs);
        if (ms)
            field(parse.out) = *ms;
        return ms.has_value();
    };
}

Apply percentInto(double &(*field)(HostOptions &))
{
    return [field](Parse &parse, const QString &value) {
        const std::optional<double> percent = parseDecimalIn(value, 0, 100);
        if (percent)
            field(parse.out) = *percent;
        return percent.has_value();
    };
}

Apply appendTo(QStringList &(*field)(HostOptions &))
{
    // Each occurrence adds one entry, in the order of the command line. An empty value is refused
    // after it was added; reading ends there with an error, so the list then holds that empty
    // entry and is not to be used.
    return [field](Parse &parse, const QString &value) {
        field(parse.out).append(value);
        return !value.isEmpty();
    };
}

Apply setFlag(bool &(*field)(HostOptions &))
{
    // A switch can only turn its setting on, so repeating it changes nothing. The value, CLI11's
    // "true", is ignored because read() has already refused any other.
    return [field](Parse &parse, const QString &) {
        field(parse.out) = true;
        return true;
    };
}

// The last colon divides host and port, so the colons inside an IPv6 host stay with the host. For
// plc:5000 the colon is at 3, the host is plc and the port 5000. No colon gives -1 and a leading
// one 0; both are refused.
bool readTcpAddress(Parse &parse, const QString &value)
{
    const int colon = value.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    QString host = value.left(colon);
    // The brackets written around an IPv6 host are not part of it. Empty brackets leave an empty
    // host, which is refused below.
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    const std::optional<std::int64_t> port = parseIntegerIn(value.mid(colon + 1), 1, 65535);
    if (!port || host.isEmpty())
        return false;
    // The link is set only once both parts hold, so a bad value does not switch the kind of link.
    // The port fits in 16 bits because it was limited to 65535.
    parse.out.link.kind = LinkKind::Tcp;
    parse.out.link.tcpHost = host;
    parse.out.link.tcpPort = static_cast<std::uint16_t>(*port);
    return true;
}

// The words are compared exactly, capitals included: Delimited is refused. An unknown word changes
// nothing, and the message then comes from the table's `expected` text.
bool readFraming(Parse &parse, const QString &value)
{
    if (value == QLatin1String("delimited"))
        parse.out.driver.framing = WireFraming::Delimited;
    else if (value == QLatin1String("length-prefixed"))
        parse.out.driver.framing = WireFraming::LengthPrefixed;
    else
        return false;
    return true;
}

bool readParity(Parse &parse, const QString &value)
{
    if (value == QLatin1String("none"))
        parse.out.link.serial.parity = Parity::None;
    else if (value == QLatin1String("even"))
        parse.out.link.serial.parity = Parity::Even;
    else if (value == QLatin1String("odd"))
        parse.out.link.serial.parity = Parity::Odd;
    else
        return false;
    return true;
}

// Two tests: the range keeps the number small enough for the cast to int, then isSupportedBaud()
// decides whether it is a rate the line can be set to. 9601 passes the first and has to be stopped
// by the second.
bool readBaud(Parse &parse, const QString &value)
{
    const std::optional<std::int64_t> baud = parseIntegerIn(value, 1, 4000000);
    if (!baud || !isSupportedBaud(static_cast<int>(*baud)))
        return false;
    parse.out.link.serial.baud = static_cast<int>(*baud);
    return true;
}

// xonxoff is known but refused, so it gets its own explanation in `refusal` instead of the general
// "expected none or rtscts". A refusal cannot linger from an earlier option, since reading stops
// at the first one.
bool readFlow(Parse &parse, const QString &value)
{
    if (value == QLatin1String("none"))
        parse.out.link.serial.flow = FlowControl::None;
    else if (value == QLatin1String("rtscts"))
        parse.out.link.serial.flow = FlowControl::RtsCts;
    else if (value == QLatin1String("xonxoff"))
        parse.refusal = softwareFlowRefusal();
    else
        return false;
    return parse.refusal.isEmpty();
}

// The RS-485 settings come into being with the first option that touches them, and later options
// change the same object. So --rs485, --rs485-delays and --rs485-rts may come in any order without
// one resetting another. It also means that the delays alone would switch the mode on;
// crossCheck() refuses them without --rs485.
Rs485Settings &rs485Of(Parse &parse)
{
    std::optional<Rs485Settings> &rs485 = parse.out.link.serial.rs485;
    if (!rs485)
        rs485.emplace();
    return *rs485;
}

// BEFORE,AFTER: whole milliseconds, each from 0 to the longest the kernel takes.
bool readRs485Delays(Parse &parse, const QString &value)
{
    // 5,10 gives two parts, a delay of 5 before and 10 after. A lone 5 gives one part and 5,10,15
    // gives three; both are refused.
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != 2)
        return false;
    const std::optional<std::int64_t> before = parseIntegerIn(parts[0], 0, kLongestRs485DelayMs);
    const std::optional<std::int64_t> after = parseIntegerIn(parts[1], 0, kLongestRs485DelayMs);
    if (!before || !after)
        return false;
    // Stored only after both numbers have been accepted, so a bad second one does not leave the
    // first behind or create the settings.
    rs485Of(parse).delayBeforeMs = static_cast<int>(*before);
    rs485Of(parse).delayAfterMs = static_cast<int>(*after);
    return true;
}

// on-send: RTS on while sending, off after (the usual transceiver); after-send: inverted.
bool readRs485Rts(Parse &parse, const QString &value)
{
    const bool onSend = value == QLatin1String("on-send");
    if (!onSend && value != QLatin1String("after-send"))
        return false;
    // The two levels are set together and are opposites, whatever an earlier --rs485-rts chose.
    // Setting one alone could leave RTS at the same level while sending and after.
    rs485Of(parse).rtsOnSend = onSend;
    rs485Of(parse).rtsAfterSend = !onSend;
    return true;
}

// The result is stored even when the name is unknown, which empties an earlier choice; reading
// ends with an error in that case.
bool readFormat(Parse &parse, const QString &value)
{
    parse.out.format = valueFormatNamed(value);
    return parse.out.format.has_value();
}

// Read as unsigned, since parseIntegerIn() returns a signed number and the upper half of the
// 64-bit seeds would not fit in it.
bool readSeed(Parse &parse, const QString &value)
{
    const std::optional<std::uint64_t> seed = parseUnsigned(value);
    if (seed)
        parse.out.link.builtIn.seed = *seed;
    return seed.has_value();
}

// clang-format off
const OptionEntry kOptions[] = {
    {"--driver", "-d", "PATH", Group::Driver, "the driver library to load (default: DEFAULT_DRIVER "
        "from this program's folder)", "a file path",
     [](Parse &p, const QString &v) { p.out.driverPath = v; return !v.isEmpty(); }},
    {"--framing", "-f", "VARIANT", Group::Driver, "wire variant: delimited (default) or length-prefixed",
     "delimited or length-prefixed", readFraming},
    {"--station", nullptr, "N", Group::Driver, "the controller's station (default 1)", "a station from 0 to 255",
     integerInto([](HostOptions &o) -> std::int32_t & { return o.driver.station; }, 0, kLastStation)},
    {"--retries", nullptr, "N", Group::Driver, "failed replies answered with a retry before a variable is "
        "given up (default 2)", "a number from 0 to 1000",
     integerInto([](HostOptions &o) -> std::int32_t & { return o.driver.retryLimit; }, 0, 1000)},
    {"--per-variable-station", nullptr, nullptr, Group::Driver, "every write and once-read keeps its own "
        "station (NAME@STATION); a give-up drops only the waiting work of its station", nullptr,
     setFlag([](HostOptions &o) -> bool & { return o.driver.perVariableStation; })},
    {"--check-code", nullptr, "N", Group::Driver, "the settings' check code (default 0)", "a number from 0 to 255",
     integerInto([](HostOptions &o) -> std::int32_t & { return o.driver.checkCode; }, 0, 255)},
    {"--set-register-mode", nullptr, "N", Group::Driver, "2 (default) sends writes to the controller; any "
        "other value changes only the driver's image", "a number",
     integerInto([](HostOptions &o) -> std::int32_t & { return o.driver.setRegisterMode; },
                 -2147483647, 2147483647)},
    {"--callback-tag", nullptr, "N", Group::Driver, "the value the driver passes first to the callback "
        "(default 0)", "a number",
     integerInto([](HostOptions &o) -> std::int32_t & { return o.driver.callbackTag; },
                 -2147483647, 2147483647)},

    {"--tags", "-t", "FILE", Group::Tags, "tags to poll, one a line: NAME TYPE ADDRESS [COUNT] [FORMAT]; "
        "# starts a comment", "a file path",
     appendTo([](HostOptions &o) -> QStringList & { return o.tagFiles; })},
    {"--tag", nullptr, "NAME:TYPE:ADDRESS[:COUNT][:FORMAT]", Group::Tags, "one more tag to poll, e.g. "
        "speed:6:500:hex; its FORMAT wins over --format", "NAME:TYPE:ADDRESS[:COUNT][:FORMAT]",
     appendTo([](HostOptions &o) -> QStringList & { return o.tagOptions; })},

    {"--write", "-w", "TARGET=VALUE[,VALUE...]", Group::Work, "write once at the start; TARGET is a tag "
        "name or TYPE:ADDRESS, e.g. speed=1234 or 6:500=1234", "TARGET=VALUE",
     appendTo([](HostOptions &o) -> QStringList & { return o.writes; })},
    {"--read-once", "-r", "TARGET", Group::Work, "read once at the start and print the value; a tag "
        "name, TYPE:ADDRESS or TYPE:ADDRESS:COUNT", "a tag name or TYPE:ADDRESS",
     appendTo([](HostOptions &o) -> QStringList & { return o.onceReads; })},
    {"--repeat-work", nullptr, "N", Group::Work, "hand the writes and once-reads to the driver again every "
        "N cycles, once it has finished the last ones", "a number from 1 to 1000000",
     intInto([](HostOptions &o) -> int & { return o.repeatWorkEvery; }, 1, 1000000)},

    {"--once", nullptr, nullptr, Group::Run, "poll one cycle after the writes and once-reads, then stop",
     nullptr,
     [](Parse &p, const QString &) { p.out.cycles = 1; return true; }},
    {"--cycles", "-c", "N", Group::Run, "poll N cycles, then stop (default: until Ctrl-C)",
     "a number from 1 to 1000000000",
     [](Parse &p, const QString &v) {
         // The limit of 1000000000 is below the largest 32-bit int, 2147483647, so the cast below
         // keeps the number. --once sets the same field to 1.
         const std::optional<std::int64_t> n = parseIntegerIn(v, 1, 1000000000);
         if (n)
             p.out.cycles = static_cast<int>(*n);
         return n.has_value();
     }},
    {"--exchanges", nullptr, "N", Group::Run, "stop after N exchanges (frames answered or timed out)",
     "a number from 1 to 1000000000000",
     [](Parse &p, const QString &v) {
         // This limit does not fit in 32 bits, which is why the count is kept as a 64-bit number,
         // unlike the cycles.
         const std::optional<std::int64_t> n = parseIntegerIn(v, 1, 1000000000000);
         if (n)
             p.out.exchanges = static_cast<std::uint64_t>(*n);
         return n.has_value();
     }},
    {"--timeout", nullptr, "MS", Group::Run, "wait this long for each reply, e.g. 12.5 (default 250; "
        "on a serial line, when longer, the time the longest request and reply take on the wire "
        "plus 100); after a timeout, TCP opens a new connection and a line waits until it has been "
        "quiet for three times as long", "milliseconds from 1 to 600000",
     optionalMillisecondsInto([](HostOptions &o) -> std::optional<double> & { return o.timing.timeoutMs; })},
    {"--max-age", nullptr, "MS", Group::Run, "a value older than this is shown stale (default: three "
        "times the longest pass of the last minute, at least 1000)", "milliseconds from 1 to 600000",
     optionalMillisecondsInto([](HostOptions &o) -> std::optional<double> & { return o.timing.maxAgeMs; })},
    {"--gap", nullptr, "MS", Group::Run, "pause after each exchange (default 0: the wire variants "
        "frame themselves, no silence is needed between frames); set it for an RS-485 line whose "
        "controller needs a turnaround guard before the next request", "milliseconds from 0 to 600000",
     millisecondsInto([](HostOptions &o) -> double & { return o.timing.gapMs; }, 0)},
    {"--interval", nullptr, "MS", Group::Run, "start a cycle every MS, from the start of one cycle to "
        "the start of the next; one that takes longer is followed at once (default 0: back to back)",
        "milliseconds from 0 to 600000",
     millisecondsInto([](HostOptions &o) -> double & { return o.timing.intervalMs; }, 0)},

    {"--trace", nullptr, nullptr, Group::Output, "hex dump of every frame and reply with its result code, "
        "to standard error", nullptr,
     setFlag([](HostOptions &o) -> bool & { return o.trace; })},
    {"--trace-file", nullptr, "FILE", Group::Output, "the trace to FILE instead", "a file path",
     [](Parse &p, const QString &v) { p.out.trace = true; p.out.traceFile = v; return !v.isEmpty(); }},
    {"--json", "-j", nullptr, Group::Output, "JSON lines on standard output instead of the table", nullptr,
     setFlag([](HostOptions &o) -> bool & { return o.json; })},
    {"--quiet", "-q", nullptr, Group::Output, "no values after each cycle, only the other reports and "
        "the summary (for timing runs)", nullptr,
     setFlag([](HostOptions &o) -> bool & { return o.quiet; })},
    {"--format", nullptr, "dec|unsigned|hex|bin", Group::Output, "show the values of every tag without "
        "a format of its own, and of the once-reads, as signed decimal (default), the type's unsigned "
        "value, hex or binary at the type's width (24 bits for types 3-5, 32 for 6-8; bits stay 0 "
        "or 1); JSON adds \"text\" beside the numbers", "dec, unsigned, hex or bin", readFormat},

    {"--tcp", nullptr, "HOST:PORT", Group::Link, "a controller behind a serial-to-Ethernet gateway, or "
        "jetter-sim", "HOST:PORT with a port from 1 to 65535", readTcpAddress},
    {"--serial", nullptr, "DEVICE", Group::Link, "a controller on a serial line", "a device path",
     [](Parse &p, const QString &v) {
         // The kind of link is set along with the device. If --tcp is on the line too, the later
         // one would win, so crossCheck() refuses the pair.
         p.out.link.kind = LinkKind::Serial;
         p.out.link.serial.device = v;
         return !v.isEmpty();
     }},
    {"--baud", nullptr, "N", Group::Link, "serial: 1200 to 230400 (default 9600); with --tcp the "
        "line behind the gateway, which sets the timeout's default; with the built-in controller "
        "a line whose timing it keeps. Given, it is taken for the line's real rate: after a "
        "timeout a reply sooner than its bytes could cross the line is an earlier request's",
     "one of 1200 2400 4800 9600 19200 38400 57600 115200 230400", readBaud},
    {"--data-bits", nullptr, "N", Group::Link, "serial: 7 or 8 (default 8)", "7 or 8",
     [](Parse &p, const QString &v) {
         // The range admits exactly the two sizes 7 and 8, so no further check is needed.
         const std::optional<std::int64_t> bits = parseIntegerIn(v, 7, 8);
         if (bits)
             p.out.link.serial.dataBits = static_cast<int>(*bits);
         return bits.has_value();
     }},
    {"--parity", nullptr, "none|even|odd", Group::Link, "serial: parity (default none)", "none, even or odd",
     readParity},
    {"--stop-bits", nullptr, "N", Group::Link, "serial: 1 or 2 (default 1)", "1 or 2",
     [](Parse &p, const QString &v) {
         // As with the data bits, the range is the whole list of valid values; one and a half stop
         // bits cannot be asked for.
         const std::optional<std::int64_t> bits = parseIntegerIn(v, 1, 2);
         if (bits)
             p.out.link.serial.stopBits = static_cast<int>(*bits);
         return bits.has_value();
     }},
    {"--flow", nullptr, "none|rtscts", Group::Link, "serial: flow control (default none); xonxoff "
        "is refused, since checksums and values can be 0x11 or 0x13", "none or rtscts", readFlow},
    {"--rs485", nullptr, nullptr, Group::Link, "serial: the kernel's RS-485 mode (TIOCSRS485), RTS "
        "driving the transceiver: on while sending, off after, no delays; a device without it is "
        "refused at the start", nullptr,
     [](Parse &p, const QString &) { rs485Of(p); return true; }},
    {"--rs485-delays", nullptr, "BEFORE,AFTER", Group::Link, "with --rs485: RTS turns on BEFORE ms "
        "before the first byte and off AFTER ms after the last (default 0,0); both are added to "
        "every exchange's time", "BEFORE,AFTER in whole milliseconds, each from 0 to 100",
     readRs485Delays},
    {"--rs485-rts", nullptr, "on-send|after-send", Group::Link, "with --rs485: RTS on while sending "
        "(on-send, the default) or on after sending (after-send, for an inverting transceiver)",
     "on-send or after-send", readRs485Rts},
    {"--turnaround", nullptr, "MS", Group::Link, "with --baud and the built-in controller: the time "
        "from a request's last byte to the reply's first (default 1), e.g. 0.5",
        "milliseconds from 0 to 600000",
     millisecondsInto([](HostOptions &o) -> double & { return o.link.turnaroundMs; }, 0)},
    {"--reconnect-max", nullptr, "MS", Group::Link, "a lost link is opened again after a pause of 100 "
        "ms, doubled with each attempt up to MS (default 5000), and back at 100 after a good reply",
        "milliseconds from 0 to 600000",
     millisecondsInto([](HostOptions &o) -> double & { return o.timing.reconnectMaxMs; }, 0)},

    {"--live", nullptr, nullptr, Group::Simulator, "a counter (types 6-8 address 0) and a toggling bit "
        "(type 2 address 0) change by themselves", nullptr,
     setFlag([](HostOptions &o) -> bool & { return o.link.builtIn.liveValues; })},
    {"--drop", nullptr, "P", Group::Simulator, "withhold P percent of the replies", "a percentage from 0 to 100",
     percentInto([](HostOptions &o) -> double & { return o.link.builtIn.dropPercent; })},
    {"--short", nullptr, "P", Group::Simulator, "cut P percent of the replies short", "a percentage from 0 to 100",
     percentInto([](HostOptions &o) -> double & { return o.link.builtIn.shortPercent; })},
    {"--garbage", nullptr, "P", Group::Simulator, "answer P percent with random bytes of a wrong length",
     "a percentage from 0 to 100",
     percentInto([](HostOptions &o) -> double & { return o.link.builtIn.garbagePercent; })},
    {"--corrupt", nullptr, "P", Group::Simulator,
     "change a value in P percent of the read replies, their length kept", "a percentage from 0 to 100",
     percentInto([](HostOptions &o) -> double & { return o.link.builtIn.corruptPercent; })},
    {"--delay", nullptr, "MS", Group::Simulator, "send every reply this late", "milliseconds from 0 to 600000",
     intInto([](HostOptions &o) -> int & { return o.link.builtIn.delayMs; }, 0, kLongestWaitMs)},
    {"--dead-station", nullptr, "N", Group::Simulator, "length-prefixed: never answer station N",
     "a station from 0 to 255",
     intInto([](HostOptions &o) -> int & { return o.link.builtIn.deadStation; }, 0, kLastStation)},
    {"--seed", nullptr, "N", Group::Simulator, "seed of the faults' random choices (default 1)",
     "an unsigned 64-bit number", readSeed},

    {"--help", "-h", nullptr, Group::Run, "this text", nullptr,
     [](Parse &p, const QString &) { p.out.help = true; return true; }},
    {"--version", "-V", nullptr, Group::Run, "the program's name and version", nullptr,
     [](Parse &p, const QString &) { p.out.version = true; return true; }},
};
// clang-format on

// "  --name VALUE   help", the help wrapped in a column of its own; after a long option name
// the help starts on the next line.
QString helpLines(const QString &option, const QString &help)
{
    constexpr int kHelpColumn = 32;
    constexpr int kTextWidth = 100;
    QStringList lines;
    QString line;
    for (const QString &word : help.split(QLatin1Char(' '))) {
        // The 1 is the space before the word. After the 32 columns of the indent a line holds 68
        // characters: one with 60 takes a word of 7, which makes 100, but not one of 8. The first
        // word of a line is not tested, so a word longer than 68 gets a line of its own and sticks
        // out instead of looping or being cut.
        if (!line.isEmpty() && kHelpColumn + line.size() + 1 + word.size() > kTextWidth) {
            lines.append(line);
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // The loop stores a line only when the next word no longer fits, so the last one is still open
    // here.
    lines.append(line);

    const QString indent(kHelpColumn, QLatin1Char(' '));
    QString first = QStringLiteral("  ") + option;
    QString text;
    // At least two spaces must part the option from its help. "  -t, --tags FILE" has 17
    // characters and is padded to 32; "      --rs485-rts on-send|after-send" has 36, more than 30,
    // so its help starts on the next line.
    if (first.size() > kHelpColumn - 2)
        text = first + QLatin1Char('\n') + indent;
    else
        text = first.leftJustified(kHelpColumn);
    return text + lines.join(QLatin1Char('\n') + indent) + QLatin1Char('\n');
}

// The options a program takes: all but the link options for a program without links.
bool offered(const OptionEntry &entry, const ProgramText &program)
{
    // The parser must leave out the same options as usageText(). One that is not offered is not
    // registered with CLI11 and so is reported as an unknown option.
    return program.linkOptions || entry.group != Group::Link;
}

// The command line as CLI11 reads it: every option named with its long and short forms,
// its values kept as given. The values are then checked in the order they came, by the
// table's own rules, so every message names the option and what it should have been.
class OptionReader {
public:
    // Registers the table's rows with CLI11, which here only splits the line into options and
    // values; no variable is bound to an option. CLI11's own help flag has to go before the loop,
    // because adding the table's --help beside it would be refused as a duplicate name.
    explicit OptionReader(const ProgramText &program) : app_(std::string(), program.name)
    {
        app_.set_help_flag(); // --help is an option of the table
        app_.allow_extras();  // an unknown option gets the message below
        for (const OptionEntry &entry : kOptions) {
            if (!offered(entry, program))
                continue;
            // CLI11 takes the names as one list parted by commas, so --tags with its short form is
            // registered as "-t,--tags".
            std::string names = entry.name;
            if (entry.shortName != nullptr)
                names = std::string(entry.shortName) + "," + names;
            // By default CLI11 refuses an option with a value that comes twice. TakeAll keeps
            // every value: repeated --write options add up, while for --station the last one
            // stands, since values are applied in order.
            CLI::Option *option = entry.valueName == nullptr
                                      ? app_.add_flag(names, entry.help)
                                      : app_.add_option(names, entry.help)
                                            ->type_name(entry.valueName)
                                            ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
            // CLI11 owns the option objects and keeps them at their address as long as app_ lives,
            // so the pointer can serve as the key back to the row. The rows themselves are static.
            entries_[option] = &entry;
        }
    }

    // The first error in words, or empty.
    QString read(int argc, const char *const *argv, Parse &parse)
    {
        try {
            // This only splits the line; no setting has changed yet if it throws. ArgumentMismatch
            // derives from ParseError, so its handler has to stand first or the general one would
            // take it.
            app_.parse(argc, argv);
        } catch (const CLI::ArgumentMismatch &error) {
            // The last option on the line lacks its value: "--timeout: 1 required MS missing".
            const std::string message = error.what();
            // The part of the message before the first colon is the option's name. This leans on
            // the wording of CLI11's message: should the name not be found, the message is passed
            // on as it is.
            const CLI::Option *option =
                app_.get_option_no_throw(message.substr(0, message.find(':')));
            if (option == nullptr)
                return QString::fromStdString(message);
            // With --timeout as the last word on the line this reads "--timeout needs MS". The
            // name comes from the table, so the long form appears even if the short one was typed.
            return QStringLiteral("%1 needs %2")
                .arg(QLatin1String(entries_.at(option)->name),
                     QString::fromStdString(option->get_type_name()));
        } catch (const CLI::ParseError &error) {
            return QString::fromStdString(error.what());
        }
        // Also holds words that belong to no option, such as a stray file name. The test comes
        // before the loop, so one unknown word means that no value is applied at all. Only the
        // first is named.
        const std::vector<std::string> unknown = app_.remaining();
        if (!unknown.empty())
            return QStringLiteral("unknown option '%1'")
                .arg(QString::fromLocal8Bit(unknown.front().c_str()));
        // Counts how many values of each option have been used. parse_order() lists an option once
        // per occurrence, while its values lie together in results(). For -w a=1 -q -w b=2 the
        // order is write, quiet, write, and the count picks a=1 the first time and b=2 the second.
        std::map<const CLI::Option *, std::size_t> taken;
        for (const CLI::Option *option : app_.parse_order()) {
            const OptionEntry &entry = *entries_.at(option);
            // The arguments arrive in the encoding of the user's locale, so paths and names
            // outside ASCII have to be converted from that.
            const QString value =
                QString::fromLocal8Bit(option->results().at(taken[option]++).c_str());
            const QString name = QLatin1String(entry.name);
            // A switch given as --name=VALUE carries the value instead of CLI11's "true".
            if (entry.valueName == nullptr && value != QLatin1String("true"))
                return QStringLiteral("%1 takes no value").arg(name);
            // The long name is noted whichever form was typed, so later tests need to ask for that
            // one only.
            parse.given.insert(name);
            // The first bad value ends the reading, so later options are neither applied nor
            // reported. The three texts go in with a single arg() call: a value such as %3 typed
            // by the user is then printed as it is and not taken for a placeholder.
            if (!entry.apply(parse, value))
                return QStringLiteral("%1 '%2': %3")
                    .arg(name, value,
                         parse.refusal.isEmpty()
                             ? QStringLiteral("expected %1").arg(QLatin1String(entry.expected))
                             : parse.refusal);
        }
        return {};
    }

private:
    CLI::App app_;
    std::map<const CLI::Option *, const OptionEntry *> entries_;
};

// Goes by the table and not by a list of names, so a new row in a group counts without a change
// here.
bool anyGiven(const Parse &parse, Group group)
{
    for (const OptionEntry &entry : kOptions) {
        if (entry.group == group && parse.given.contains(QLatin1String(entry.name)))
            return true;
    }
    return false;
}

bool given(const Parse &parse, const char *name)
{
    return parse.given.contains(QLatin1String(name));
}

// Options that make no sense together, or without the one they belong to.
QString crossCheck(const Parse &parse)
{
    // Runs after all values have been read, so the order of the options on the line does not
    // matter to these rules. The first rule broken gives the message; the ones after it are not
    // tested.
    const HostOptions &o = parse.out;
    // Both set the number of cycles, so without this rule the later one would silently win.
    if (given(parse, "--once") && given(parse, "--cycles"))
        return QStringLiteral("--once and --cycles: give one of them");
    if (given(parse, "--tcp") && given(parse, "--serial"))
        return QStringLiteral("--tcp and --serial: give one link");
    // --baud is let through without --serial because it also describes the line behind a TCP
    // gateway or the timing of the built-in controller. With it, the other three are accepted as
    // well: --tcp with --parity even is refused, but adding --baud 9600 makes it pass.
    const bool serialSettings = given(parse, "--baud") || given(parse, "--data-bits") ||
                                given(parse, "--parity") || given(parse, "--stop-bits");
    if (serialSettings && o.link.kind != LinkKind::Serial && !given(parse, "--baud"))
        return QStringLiteral("--data-bits, --parity and --stop-bits describe a serial line: "
                              "give --serial, or --baud for the line behind --tcp or for the "
                              "built-in controller");
    // These need a serial device on this machine, so here --baud does not help as it does above.
    const bool lineControl = given(parse, "--flow") || given(parse, "--rs485") ||
                             given(parse, "--rs485-delays") || given(parse, "--rs485-rts");
    if (lineControl && o.link.kind != LinkKind::Serial)
        return QStringLiteral("--flow and --rs485 set up a serial device: give --serial (behind "
                              "--tcp, the converter drives its own line)");
    if ((given(parse, "--rs485-delays") || given(parse, "--rs485-rts")) && !given(parse, "--rs485"))
        return QStringLiteral("--rs485-delays and --rs485-rts set up the RS-485 mode: give "
                              "--rs485 too");
    // Tests the settings and not the options given, since --flow none together with --rs485 is
    // fine. The explanation comes from serialSettingsProblem().
    if (o.link.serial.flow == FlowControl::RtsCts && o.link.serial.rs485)
        return QStringLiteral("--flow rtscts and --rs485: %1")
            .arg(serialSettingsProblem(o.link.serial));
    // The test covers the whole group, but the message lists its options by hand: a new simulator
    // option has to be added to the text.
    if (anyGiven(parse, Group::Simulator) && o.link.kind != LinkKind::InProcess)
        return QStringLiteral("--live, --drop, --short, --garbage, --corrupt, --delay, "
                              "--dead-station and --seed apply to the built-in simulated controller; give them to "
                              "jetter-sim on the other end of the link");
    // --turnaround belongs to the Link group, so the test of the simulator's group above does not
    // reach it.
    if (given(parse, "--turnaround") && o.link.kind != LinkKind::InProcess)
        return QStringLiteral("--turnaround applies to the built-in simulated controller; give "
                              "it to jetter-sim on the other end of the link");
    // Reached only with the built-in controller, the other links having been refused just above.
    if (given(parse, "--turnaround") && !given(parse, "--baud"))
        return QStringLiteral("--turnaround: the built-in controller keeps a line's timing only "
                              "with --baud");
    // Looks at the framing in force, not at whether --framing was given, so --dead-station is also
    // refused when delimited is merely the default.
    if (given(parse, "--dead-station") && o.driver.framing == WireFraming::Delimited)
        return QStringLiteral("--dead-station: delimited frames name no station; it needs "
                              "--framing length-prefixed");
    return {};
}
} // namespace

ParsedOptions parseHostOptions(int argc, const char *const *argv, const ProgramText &program)
{
    ParsedOptions parsed;
    // `parse` refers to the options inside `parsed`, so what the table's functions set lands
    // directly in the result.
    Parse parse{parsed.options, {}, {}};
    parsed.error = OptionReader(program).read(argc, argv, parse);
    // The options may be partly filled at this point; a caller has to look at `error` before using
    // them.
    if (!parsed.error.isEmpty())
        return parsed;
    LinkSettings &link = parsed.options.link;
    // Derived here, once the whole line has been read, because --baud and --serial can come in
    // either order. --serial alone gives a serial line without `lineTimed`; --tcp with --baud
    // gives both, since a line is taken to lie behind the gateway.
    link.lineTimed = parse.given.contains(QStringLiteral("--baud"));
    link.serialLine = link.kind == LinkKind::Serial || link.lineTimed;
    // Someone asking for help should get it even if the other options clash, as in --help --once
    // --cycles 3. A bad value or an unknown option is still an error, because read() has run
    // before this.
    if (!parsed.options.help && !parsed.options.version)
        parsed.error = crossCheck(parse);
    return parsed;
}

QString usageText(const ProgramText &program)
{
    struct Heading {
        Group group;
        const char *title;
    };
    // Gives the order of the sections in the help. A group missing from this list would be
    // accepted on the command line but not be shown.
    const Heading headings[] = {
        {Group::Driver, "Driver settings"},
        {Group::Tags, "Tags"},
        {Group::Work, "Writes and once-reads"},
        {Group::Run, "Running"},
        {Group::Output, "Output"},
        {Group::Link, "Link (default: the built-in simulated controller)"},
        {Group::Simulator, "Built-in simulated controller"},
    };
    QString text = QStringLiteral("Usage: %1 [OPTION]...\n%2")
                       .arg(QLatin1String(program.name), QLatin1String(program.summary));
    for (const Heading &heading : headings) {
        // Keeps to the same rule as offered(), so the help does not show options the parser would
        // reject.
        if (!program.linkOptions && heading.group == Group::Link)
            continue;
        text += QStringLiteral("\n%1:\n").arg(QLatin1String(heading.title));
        // Within a section the rows keep the table's order. --help and --version stand at the end
        // of the table but belong to Group::Run, so they close the section "Running".
        for (const OptionEntry &entry : kOptions) {
            if (entry.group != heading.group)
                continue;
            // "-t, --tags FILE", the long names lined up under each other.
            QString left = entry.shortName != nullptr
                               ? QStringLiteral("%1, ").arg(QLatin1String(entry.shortName))
                               : QStringLiteral("    ");
            left += QLatin1String(entry.name);
            if (entry.valueName != nullptr)
                left += QLatin1Char(' ') + QLatin1String(entry.valueName);
            QString help = QLatin1String(entry.help);
            // Put in before the text is wrapped, so that the lines are measured with the real file
            // name and not with the placeholder. Rows without the placeholder stay as they are.
            help.replace(QLatin1String("DEFAULT_DRIVER"), QLatin1String(program.defaultDriver));
            text += helpLines(left, help);
        }
    }
    // Both texts go in with one arg() call, so a percent sign followed by a digit in the examples
    // is not replaced by the exit status text.
    text += QStringLiteral("\nExamples:\n%1\n%2")
                .arg(QLatin1String(program.examples), QLatin1String(program.exitStatus));
    return text;
}

QString versionText(const ProgramText &program)
{
    // Ends with a line break, like the help text's lines, so it can be written out without adding
    // one.
    return QStringLiteral("%1 %2\n").arg(QLatin1String(program.name),
                                         QLatin1String(JETTER_VERSION_STRING));
}
