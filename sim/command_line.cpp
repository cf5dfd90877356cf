// SPDX-License-Identifier: MIT
#include "sim/command_line.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <optional>

#include "common/number_text.h"

namespace {
// Turns the argument vector into a filled SimCommandLine by looking each argument up in one table,
// whose rows hold the names, the message texts and the function that stores the value. Arguments
// are taken from left to right and the first bad one ends the parse, with the values before it
// already stored in the caller's record. A Parse object travels with the record and notes which
// options were typed. Conflicts between options are checked from those notes after the last
// argument, so the order in which options are given does not matter to them.
constexpr long long kMaxDelayMs = 600000; // ten minutes: longer is a typing error

// The caller's record together with notes of what was typed. The stored values alone cannot tell
// that: --station 1 leaves station at its default of 1, yet it must still be refused with
// length-prefixed framing.
struct Parse {
    SimCommandLine &out;
    bool listenGiven = false;
    bool ptyGiven = false;
    bool deadStationGiven = false;
    bool stationsGiven = false;
    bool stationGiven = false;
    bool baudGiven = false;
    bool lineGiven = false; // --data-bits, --parity, --stop-bits or --turnaround
    bool forwardGiven = false;
};

// The value when it lies in [min, max], into `value` of the field's own type.
template <typename Field>
bool readInteger(const std::string &text, long long min, long long max, Field &value)
{
    // The range is checked on the 64-bit number before the cast, so a port of 65536 is refused
    // instead of wrapping to 0. The caller must pass bounds that fit Field. On failure value keeps
    // what it held.
    const std::optional<std::int64_t> number = parseIntegerIn(text, min, max);
    if (number)
        value = static_cast<Field>(*number);
    return number.has_value();
}

// Stores the percentage itself, so 12.5 stays 12.5 and does not become 0.125. A refused text
// leaves value as it was.
bool readPercent(const std::string &text, double &value)
{
    const std::optional<double> percent = parseDecimalIn(text, 0, 100);
    if (percent)
        value = *percent;
    return percent.has_value();
}

// Seeds use the whole unsigned 64-bit range. readInteger could not serve here, because its signed
// bounds end at 9223372036854775807.
bool readSeed(const std::string &text, std::uint64_t &value)
{
    const std::optional<std::uint64_t> seed = parseUnsigned(text);
    if (seed)
        value = *seed;
    return seed.has_value();
}

// HOST:PORT, [IPv6]:PORT or :PORT (loopback).
bool readAddress(const std::string &text, std::string &hostOut, std::uint16_t &portOut)
{
    std::string host;
    std::string port;
    // An IPv6 address has colons of its own, so the brackets mark its end. In "[::1]:5000" the
    // "]:" is found at index 4, which gives the host "::1" from index 1 and the port "5000" from
    // index 6.
    if (!text.empty() && text[0] == '[') {
        const auto close = text.find("]:");
        if (close == std::string::npos)
            return false;
        host = text.substr(1, close - 1);
        port = text.substr(close + 2);
    } else {
        // Without brackets the last colon separates the port. A text with no colon, such as a bare
        // "5000", is refused.
        const auto colon = text.rfind(':');
        if (colon == std::string::npos)
            return false;
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    if (!readInteger(port, 0, 65535, portOut))
        return false;
    // An empty host, as in ":5000", keeps what hostOut already holds: the loopback default, or the
    // host of an earlier use of the same option.
    if (!host.empty())
        hostOut = host;
    return true;
}

// A decimal number of milliseconds, such as 0.5, to nanoseconds.
bool readMilliseconds(const std::string &text, std::chrono::nanoseconds &value)
{
    const std::optional<double> ms = parseDecimalIn(text, 0, static_cast<double>(kMaxDelayMs));
    // A millisecond is 1e6 nanoseconds, and the added 0.5 makes the cast round to the nearest one:
    // 0.5 ms becomes 500000. The largest accepted delay gives 6e11, far inside the 64-bit range.
    if (ms)
        value = std::chrono::nanoseconds(static_cast<std::int64_t>(*ms * 1e6 + 0.5));
    return ms.has_value();
}

// The words must match exactly, in lower case. Any other text returns false and leaves parity
// unchanged.
bool readParity(const std::string &text, SimParity &parity)
{
    if (text == "none")
        parity = SimParity::None;
    else if (text == "even")
        parity = SimParity::Even;
    else if (text == "odd")
        parity = SimParity::Odd;
    else
        return false;
    return true;
}

// The one range for --station, --dead-station and --stations. It matches the single byte that a
// length-prefixed frame has for the station.
bool readStation(const std::string &text, int &station)
{
    return readInteger(text, 0, 255, station);
}

// "1,2,3": stations from 0 to 255, each once.
bool readStations(const std::string &text, std::vector<int> &stations)
{
    // A repeated --stations replaces the earlier list instead of adding to it.
    stations.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        int station = 0;
        // At the last entry comma is npos, and comma - start is then at least as long as the rest
        // of the text, so substr takes all of it. The search for a duplicate relies on readStation
        // having filled station first: "1,2,1" fails at its third entry.
        if (!readStation(text.substr(start, comma - start), station) ||
            std::find(stations.begin(), stations.end(), station) != stations.end())
            return false;
        stations.push_back(station);
        if (comma == std::string::npos)
            return true;
        // A comma at the very end makes start equal to text.size(), which substr still accepts and
        // answers with an empty string.
        start = comma + 1;
    }
}

// One row of the option table. valueName decides whether parseCommandLine looks for a value at
// all, and a row that has one also needs expected, because that text is joined into the error
// messages. Flags can leave expected null, since their apply functions return true.
struct Option {
    const char *name;      // the long name
    const char *shortName; // "-f", or null
    const char *valueName; // null for a flag
    const char *expected;  // what a bad value should have been
    // A plain function pointer, so the lambdas in the table can capture nothing and reach the
    // record only through parse. False means that the value was bad.
    bool (*apply)(const std::string &value, Parse &parse);
};

// A repeated option simply runs its apply again, so the last value stands: --drop 5 --drop 10
// leaves 10. Names must stay unique across the rows, because the search stops at the first match.
const Option kOptions[] = {
    {"--framing", "-f", "VARIANT", "delimited or length-prefixed",
     [](const std::string &v, Parse &p) {
         if (v == "delimited")
             p.out.options.framing = SimFraming::Delimited;
         else if (v == "length-prefixed")
             p.out.options.framing = SimFraming::LengthPrefixed;
         else
             return false;
         return true;
     }},
    {"--listen", "-l", "HOST:PORT", "HOST:PORT with a port from 0 to 65535",
     [](const std::string &v, Parse &p) {
         // TCP is already the default link, so only the note is needed here. checkCombination
         // holds it against --pty.
         p.listenGiven = true;
         return readAddress(v, p.out.listenHost, p.out.listenPort);
     }},
    {"--pty", nullptr, nullptr, nullptr,
     [](const std::string &, Parse &p) {
         // link selects the pseudo-terminal, while the note lets checkCombination refuse --listen
         // and --forward-late beside it.
         p.ptyGiven = true;
         p.out.link = SimLink::Pty;
         return true;
     }},
    {"--drop", nullptr, "P", "a percentage from 0 to 100",
     [](const std::string &v, Parse &p) {
         return readPercent(v, p.out.options.faults.dropPercent);
     }},
    {"--short", nullptr, "P", "a percentage from 0 to 100",
     [](const std::string &v, Parse &p) {
         return readPercent(v, p.out.options.faults.shortPercent);
     }},
    {"--garbage", nullptr, "P", "a percentage from 0 to 100",
     [](const std::string &v, Parse &p) {
         return readPercent(v, p.out.options.faults.garbagePercent);
     }},
    {"--corrupt", nullptr, "P", "a percentage from 0 to 100",
     [](const std::string &v, Parse &p) {
         return readPercent(v, p.out.options.faults.corruptPercent);
     }},
    {"--delay", nullptr, "MS", "milliseconds from 0 to 600000",
     [](const std::string &v, Parse &p) {
         // The limit is also written out in the expected text of this row, of --jitter and of
         // --turnaround, so a new kMaxDelayMs needs those changed too.
         return readInteger(v, 0, kMaxDelayMs, p.out.options.faults.delayMs);
     }},
    {"--jitter", nullptr, "MS", "milliseconds from 0 to 600000",
     [](const std::string &v, Parse &p) {
         return readInteger(v, 0, kMaxDelayMs, p.out.options.faults.jitterMs);
     }},
    {"--silent-after", nullptr, "N", "a number of requests from 0 to 1000000000",
     [](const std::string &v, Parse &p) {
         return readInteger(v, 0, 1000000000, p.out.options.silentAfter);
     }},
    {"--control", nullptr, "HOST:PORT", "HOST:PORT with a port from 0 to 65535",
     [](const std::string &v, Parse &p) {
         // The flag says that a channel is wanted. The port could not, because 0 is both its
         // default and a value the user may give.
         p.out.control = true;
         return readAddress(v, p.out.controlHost, p.out.controlPort);
     }},
    {"--forward-late", nullptr, nullptr, nullptr,
     [](const std::string &, Parse &p) {
         p.forwardGiven = true;
         p.out.forwardLate = true;
         return true;
     }},
    {"--state", nullptr, "FILE", "a file path",
     [](const std::string &v, Parse &p) {
         // An empty path, as from "--state=", is refused because an empty stateFile already means
         // that the registers are not kept.
         p.out.stateFile = v;
         return !v.empty();
     }},
    {"--dead-station", nullptr, "N", "a station from 0 to 255",
     [](const std::string &v, Parse &p) {
         p.deadStationGiven = true;
         return readStation(v, p.out.options.faults.deadStation);
     }},
    {"--stations", nullptr, "LIST", "stations from 0 to 255, each once, separated by commas",
     [](const std::string &v, Parse &p) {
         p.stationsGiven = true;
         return readStations(v, p.out.options.faults.stations);
     }},
    {"--seed", nullptr, "N", "an unsigned 64-bit number",
     [](const std::string &v, Parse &p) { return readSeed(v, p.out.options.faults.seed); }},
    {"--live", nullptr, nullptr, nullptr,
     [](const std::string &, Parse &p) {
         p.out.options.liveValues = true;
         return true;
     }},
    {"--station", nullptr, "N", "a station from 0 to 255",
     [](const std::string &v, Parse &p) {
         p.stationGiven = true;
         return readStation(v, p.out.station);
     }},
    {"--baud", nullptr, "N", "a baud rate from 50 to 4000000",
     [](const std::string &v, Parse &p) {
         // Giving a rate is what turns the line timing on, so the other line options depend on
         // this note.
         p.baudGiven = true;
         return readInteger(v, 50, 4000000, p.out.line.baud);
     }},
    {"--data-bits", nullptr, "N", "7 or 8",
     [](const std::string &v, Parse &p) {
         // The four line options share one note, since checkCombination refuses them all for the
         // same reason when --baud is absent.
         p.lineGiven = true;
         return readInteger(v, 7, 8, p.out.line.dataBits);
     }},
    {"--parity", nullptr, "PARITY", "none, even or odd",
     [](const std::string &v, Parse &p) {
         p.lineGiven = true;
         return readParity(v, p.out.line.parity);
     }},
    {"--stop-bits", nullptr, "N", "1 or 2",
     [](const std::string &v, Parse &p) {
         p.lineGiven = true;
         return readInteger(v, 1, 2, p.out.line.stopBits);
     }},
    {"--turnaround", nullptr, "MS", "milliseconds from 0 to 600000",
     [](const std::string &v, Parse &p) {
         p.lineGiven = true;
         // Read as a decimal, unlike --delay and --jitter, because a turnaround can be shorter
         // than a millisecond.
         return readMilliseconds(v, p.out.line.turnaround);
     }},
    {"--help", "-h", nullptr, nullptr,
     [](const std::string &, Parse &p) {
         // Only the flag is set here and parsing goes on, so a later unknown option or bad value
         // still fails. What --help leaves out is the check of combinations.
         p.out.help = true;
         return true;
     }},
    {"--version", "-V", nullptr, nullptr,
     [](const std::string &, Parse &p) {
         p.out.version = true;
         return true;
     }},
};

// Returns a row of the constant table, valid for the whole run, or null when no name matches.
// Names must be complete: "--fram" is not taken for --framing.
const Option *findOption(const std::string &name)
{
    const auto found =
        std::find_if(std::begin(kOptions), std::end(kOptions), [&name](const Option &o) {
            // The null test has to come first, because comparing a std::string with a null pointer
            // is undefined.
            return name == o.name || (o.shortName != nullptr && name == o.shortName);
        });
    return found == std::end(kOptions) ? nullptr : found;
}

// Options that would inject nothing or contradict each other are refused, not ignored.
bool checkCombination(const Parse &parse, std::string &error)
{
    // Delimited is the default, so --stations 1,2 on its own is refused until --framing
    // length-prefixed joins it.
    const bool delimited = parse.out.options.framing == SimFraming::Delimited;
    // The tests form one chain, so a single conflict is reported, the first in this order. With
    // --listen, --pty and --forward-late together the message is the one about --listen and --pty.
    if (parse.listenGiven && parse.ptyGiven)
        error = "--listen and --pty exclude each other";
    else if (parse.forwardGiven && parse.ptyGiven)
        error = "--forward-late: a pseudo-terminal has one host, to whom every reply goes; it "
                "needs TCP";
    else if (parse.deadStationGiven && delimited)
        error = "--dead-station: delimited frames name no station; it needs "
                "--framing length-prefixed";
    else if (parse.stationsGiven && delimited)
        error = "--stations: delimited frames name no station; it needs "
                "--framing length-prefixed";
    else if (parse.lineGiven && !parse.baudGiven)
        error = "--data-bits, --parity, --stop-bits and --turnaround describe the line of "
                "--baud; give --baud too";
    else if (parse.stationGiven && !delimited)
        error = "--station: length-prefixed frames name their own station; it needs "
                "--framing delimited";
    // error doubles as the result and is not cleared here, so the caller of parseCommandLine has
    // to pass in an empty string.
    return error.empty();
}
} // namespace

bool parseCommandLine(int argc, const char *const *argv, SimCommandLine &commandLine,
                      std::string &error)
{
    // Options that are not given leave their fields alone, so the defaults are whatever the
    // caller's record holds on entry.
    Parse parse{commandLine};
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const auto equals = argument.find('=');
        // Without an equals sign, equals is npos and substr returns the whole argument. Only the
        // first sign splits, so "--state=a=b" names --state with the value "a=b". Short names work
        // the same way, as in "-f=delimited".
        const Option *option = findOption(argument.substr(0, equals));
        // Plain words end up here as well, since the program takes no operands.
        if (option == nullptr) {
            error = "unknown option '" + argument + "'";
            return false;
        }
        const std::string name = option->name; // messages name the long form
        std::string value;
        if (option->valueName == nullptr) {
            // The sign itself counts, not the text after it, so "--pty=" is refused too.
            if (equals != std::string::npos) {
                error = name + " takes no value";
                return false;
            }
        } else if (equals != std::string::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < argc) {
            // The next argument is taken as the value whatever it looks like: "--state --pty"
            // names a file called "--pty". Advancing i keeps the loop from reading it again as an
            // option.
            value = argv[++i];
        } else {
            error = name + " needs a value: " + option->expected;
            return false;
        }
        // The message combines the row's long name with its expected text, so "-f x" gives
        // "--framing: expected delimited or length-prefixed, got 'x'".
        if (!option->apply(value, parse)) {
            error = name + ": expected " + option->expected + ", got '" + value + "'";
            return false;
        }
    }
    // --help and --version answer whatever else the line holds.
    return commandLine.help || commandLine.version || checkCombination(parse, error);
}

// Written by hand beside kOptions. It repeats names, ranges and defaults, so a change to the table
// or to the initial values in SimCommandLine has to be made here as well. The text ends with its
// own newline.
std::string usageText()
{
    return "Usage: jetter-sim [OPTION]...\n"
           "A simulated controller serving one wire variant on TCP or a pseudo-terminal.\n"
           "\n"
           "Link (TCP on 127.0.0.1 with a free port when neither is given):\n"
           "  -l, --listen HOST:PORT  serve TCP clients one at a time, a new one replacing\n"
           "                          the one served; HOST defaults to 127.0.0.1, port 0\n"
           "                          picks a free port; the first line of output is\n"
           "                          'listening HOST:PORT'\n"
           "      --pty               serve a raw pseudo-terminal; the first line of output is\n"
           "                          'pty DEVICE'\n"
           "\n"
           "Controller:\n"
           "  -f, --framing VARIANT   delimited (default) or length-prefixed\n"
           "      --station N         the station a delimited port serves (informational)\n"
           "      --live              type 6-8 address 0 counts the requests received and\n"
           "                          type 2 address 0 toggles every half second\n"
           "      --state FILE        keep the registers in FILE across a restart: read at\n"
           "                          the start, written anew after every change\n"
           "      --control HOST:PORT a control channel, a line a command: silent on|off,\n"
           "                          delay MS, jitter MS, drop P, get TYPE ADDRESS [STATION],\n"
           "                          set TYPE ADDRESS VALUE [STATION], counters; the line\n"
           "                          after the link's is 'control HOST:PORT'\n"
           "      --forward-late      TCP: replies still on their way when a client leaves\n"
           "                          or is replaced go to the next one, as a serial-to-\n"
           "                          Ethernet converter forwards what its line brings\n"
           "\n"
           "Line (without --baud replies go out as soon as they are built):\n"
           "      --baud N            answer as a serial line of N baud would let it: a reply\n"
           "                          starts once the request would have arrived in full and\n"
           "                          the turnaround has passed, and its bytes leave no faster\n"
           "                          than N baud; on the pseudo-terminal and on TCP alike\n"
           "      --data-bits N       7 or 8 (default 8)\n"
           "      --parity PARITY     none (default), even or odd\n"
           "      --stop-bits N       1 (default) or 2\n"
           "      --turnaround MS     the controller's time from a request to its reply\n"
           "                          (default 1), e.g. 0.5\n"
           "\n"
           "Faults (all random choices come from --seed):\n"
           "      --drop P            withhold P percent of the replies\n"
           "      --short P           cut P percent of the replies short\n"
           "      --garbage P         replace P percent of the replies by random bytes of a\n"
           "                          wrong length\n"
           "      --corrupt P         change a value in P percent of the read replies and\n"
           "                          keep their length\n"
           "      --delay MS          send every reply MS milliseconds late\n"
           "      --jitter MS         and each a random 0 to MS milliseconds later still\n"
           "      --silent-after N    answer N requests, then read the rest and answer none\n"
           "      --dead-station N    length-prefixed: never answer station N\n"
           "      --stations LIST     length-prefixed: answer only these stations (1,2,3), each\n"
           "                          from registers of its own\n"
           "      --seed N            seed of the random choices (default 1)\n"
           "\n"
           "  -h, --help              show this text\n"
           "  -V, --version           show the program's name and version\n"
           "\n"
           "Percentages are decimal fractions such as 12.5; the other numbers are whole.\n"
           "Registers start at 0. SIGINT or SIGTERM ends the program; the counters go to\n"
           "standard error. Exit status: 0 after a clean stop, 1 when the link failed while\n"
           "it was served, 2 for a usage error or a link that could not be set up.\n";
}
