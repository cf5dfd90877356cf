// SPDX-License-Identifier: MIT
// Usage and set-up errors: a message that says what is wrong and where, exit status 2, and
// not a single exchange.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "case_names.h"
#include "host_program.h"

namespace {
// Runs the host program with bad tag files, options, drivers and links, and checks that each is
// refused before a run begins. Two tables hold most of the cases: parameterized tests turn a row
// into a command line, pass it to runHost, and hand the result to this one checker. The driver and
// link tests build their command lines by hand but end in the same checker. No state is shared
// between cases, so they can run in any order. A new refusal usually needs just a new row.
void expectSetupError(const HostResult &result, const std::string &message)
{
    // Status 2 is kept apart from 1, which the other end-to-end tests expect when a run took place
    // but a variable was given up. These are EXPECT checks, so one failure still lets the
    // remaining ones report.
    EXPECT_EQ(result.exitStatus, 2);
    // A substring search: text may stand before and after the fragment, so a row can quote just
    // the part that identifies the error.
    EXPECT_NE(result.err.find(message), std::string::npos)
        << "expected \"" << message << "\" in: " << result.err;
    // The missing word in standard output is the evidence that no run was carried out and
    // reported.
    EXPECT_EQ(result.out.find("summary"), std::string::npos) << result.out;
}

struct TagFileCase {
    const char *name;
    const char *contents;
    // Begins with the line number, which counts comment and blank lines: in BadAddress the tag
    // follows a comment and an empty line, so the error is at 3. CountPastTheEnd puts a good tag
    // first, so its error is at 2; two elements from 4999 would need address 5000, while the last
    // one is 4999.
    const char *message; // after "FILE:"
};

// clang-format off
const TagFileCase kTagFileCases[] = {
    {"BadDataType",     "speed 9 500\n", "1: data type: '9' is not a data type (0 to 8)"},
    {"BadAddress",      "# comment\n\nspeed 6 abc\n", "3: address: 'abc' is not a decimal address of data type 6 (0 to 4999)"},
    {"HexAddress",      "speed 6 0x10\n", "1: address: '0x10'"},
    {"NegativeAddress", "speed 6 -3\n", "1: address: '-3'"},
    {"BitPastTheImage", "flag 1 2500\n", "1: address: '2500' is not a decimal address of data type 1 (0 to 2499)"},
    {"CountPastTheEnd", "ok 6 1\nlong 6 4999 2\n", "2: count: 2 elements from address 4999 pass the end of data type 6 (5000 elements)"},
    {"ZeroCount",       "speed 6 5 0\n", "1: count: '0' is not a count"},
    {"TooFewFields",    "speed 6\n", "1: 2 fields; a tag has 3 or 4"},
    {"TooManyFields",   "speed 6 5 1 9\n", "1: 5 fields"},
    {"BadName",         "1speed 6 5\n", "1: name: '1speed' is not a tag name"},
    {"DuplicateName",   "speed 6 5\nspeed 3 5\n", "2: name: 'speed' is already the tag of"},
    {"CountOrFormat",   "speed 6 5 hx\n", "1: count: 'hx' is not a count (1 to 5000) or a format (dec, unsigned, hex or bin)"},
    {"CountAndBadFormat", "speed 6 5 2 octal\n", "1: 5 fields; a tag has 3 or 4: name, data type, address and optionally count, then optionally a format (dec, unsigned, hex or bin)"},
};
// clang-format on

class TagFileErrors : public ::testing::TestWithParam<TagFileCase> {};

TEST_P(TagFileErrors, NameTheFileLineAndField)
{
    // Held in a named variable because the path must stay valid through the run and is needed
    // again for the expected text.
    const TemporaryFile file(GetParam().contents);
    // The parts join to PATH:1: 5 fields, for example, so file, line and field are checked as one
    // piece of text.
    expectSetupError(runHost({"--tags", file.path(), "--once"}),
                     file.path() + ":" + GetParam().message);
}

// The last argument generates the name of each case. GoogleTest requires these names to be unique
// within the suite and made of letters, digits and underscores, which limits what a row's name may
// be.
INSTANTIATE_TEST_SUITE_P(Host, TagFileErrors, ::testing::ValuesIn(kTagFileCases), CaseName());

// A plain TEST can share the name of the parameterized suite because that one is registered with
// the prefix Host/. With no file to read there is no line number in the message.
TEST(TagFileErrors, MissingFileIsNamed)
{
    expectSetupError(runHost({"--tags", "/nonexistent/tags.txt"}),
                     "/nonexistent/tags.txt: cannot read the tag file");
}

struct OptionCase {
    const char *name;
    // One element for each argument, so a value such as 1,2 reaches the program unsplit, with no
    // shell quoting involved.
    std::vector<std::string> arguments;
    const char *message;
};

// Each row should be wrong in the one way it names, or another check may answer first:
// TurnaroundOnRealLink gives --baud so that the complaint of TurnaroundWithoutBaud does not apply.
// Values sit just past their limits: 4294967296 is 2 to the power 32, and two values from 6:4999
// run one past the last address. Short options are reported under their long names, so -c 0
// expects --cycles, and in -qjc the final letter is the one lacking its value.
const OptionCase kOptionCases[] = {
    {"UnknownOption", {"--tag", "a:6:1", "--bogus"}, "unknown option '--bogus'"},
    {"MissingValue", {"--tag", "a:6:1", "--timeout"}, "--timeout needs MS"},
    {"ZeroCycles", {"--tag", "a:6:1", "--cycles", "0"}, "--cycles '0': expected a number"},
    {"OnceAndCycles", {"--tag", "a:6:1", "--once", "--cycles", "2"}, "give one of them"},
    {"BadTagOption", {"--tag", "a:6"}, "--tag a:6: 2 fields"},
    {"BadFraming", {"--tag", "a:6:1", "--framing", "slip"}, "delimited or length-prefixed"},
    {"WriteToNoTag", {"--write", "nosuch=1"}, "--write nosuch=1: 'nosuch' is no tag"},
    {"WriteBitValue", {"--write", "1:101=2"}, "'2' is not a bit value (0 or 1)"},
    {"WriteWordTooWide", {"--write", "6:500=4294967296"}, "is not a 32-bit value"},
    {"WriteWithoutValue", {"--write", "6:500"}, "is not TARGET=VALUE"},
    {"WriteMoreThanTheTag", {"--tag", "a:6:1:2", "--write", "a=1,2,3"}, "3 values for a tag of 2"},
    {"WritePastTheImage", {"--write", "6:4999=1,2"}, "pass the end of data type 6"},
    {"OnceReadPastTheImage", {"--read-once", "6:4999:2"}, "is not a count from address 4999"},
    {"StationWithoutOption", {"--write", "6:1@3=1"}, "needs --per-variable-station"},
    {"StationOutOfRange",
     {"--per-variable-station", "--read-once", "6:1@256"},
     "'256' is not a station"},
    {"TcpWithoutPort", {"--tag", "a:6:1", "--tcp", "127.0.0.1"}, "expected HOST:PORT"},
    {"TwoLinks",
     {"--tag", "a:6:1", "--tcp", "127.0.0.1:1", "--serial", "/dev/null"},
     "give one link"},
    {"FaultOnRealLink",
     {"--tag", "a:6:1", "--tcp", "127.0.0.1:1", "--drop", "5"},
     "apply to the built-in simulated controller"},
    {"ParityWithoutLine", {"--tag", "a:6:1", "--parity", "even"}, "describe a serial line"},
    {"TurnaroundWithoutBaud", {"--tag", "a:6:1", "--turnaround", "2"}, "only with --baud"},
    {"TurnaroundOnRealLink",
     {"--tag", "a:6:1", "--tcp", "127.0.0.1:1", "--baud", "9600", "--turnaround", "2"},
     "--turnaround applies to the built-in simulated controller"},
    {"UnsupportedBaud",
     {"--tag", "a:6:1", "--serial", "/dev/null", "--baud", "1000"},
     "--baud '1000'"},
    {"DeadStationDelimited",
     {"--tag", "a:6:1", "--dead-station", "3"},
     "needs --framing length-prefixed"},
    {"PercentOutOfRange", {"--tag", "a:6:1", "--drop", "101"}, "a percentage from 0 to 100"},
    {"NothingToDo", {"--once"}, "nothing to do"},
    {"ShortFormValue", {"-t", "/nonexistent/t.txt", "-c", "0"}, "--cycles '0': expected a number"},
    {"ShortFormMissingValue", {"--tag", "a:6:1", "-c"}, "--cycles needs N"},
    {"ShortFormsTogether", {"--tag", "a:6:1", "-qjc"}, "--cycles needs N"},
    {"UnknownShortForm", {"--tag", "a:6:1", "-x"}, "unknown option '-x'"},
    {"SwitchWithValue", {"--tag", "a:6:1", "--json=yes"}, "--json takes no value"},
    {"StrayWord", {"--tag", "a:6:1", "once"}, "unknown option 'once'"},
    {"ExponentPercent", {"--tag", "a:6:1", "--drop", "1e2"}, "--drop '1e2': expected a percentage"},
    {"BadFormat",
     {"--tag", "a:6:1", "--format", "octal"},
     "--format 'octal': expected dec, unsigned, hex or bin"},
    {"BadTagFormat", {"--tag", "a:6:1:2:oct"}, "--tag a:6:1:2:oct: 5 fields"},
    {"SoftwareFlowControl",
     {"--tag", "a:6:1", "--serial", "/dev/null", "--flow", "xonxoff"},
     "--flow 'xonxoff': software flow control (XON/XOFF) takes the bytes 0x11 and 0x13 out of "
     "what it receives and sends, and checksums and values can be either"},
    {"UnknownFlowControl",
     {"--tag", "a:6:1", "--serial", "/dev/null", "--flow", "dtr"},
     "--flow 'dtr': expected none or rtscts"},
    {"RtsCtsWithRs485",
     {"--tag", "a:6:1", "--serial", "/dev/null", "--rs485", "--flow", "rtscts"},
     "--flow rtscts and --rs485: RTS drives the RS-485 transceiver"},
    {"Rs485BehindTcp",
     {"--tag", "a:6:1", "--tcp", "127.0.0.1:1", "--baud", "9600", "--rs485"},
     "--flow and --rs485 set up a serial device: give --serial"},
    {"FlowWithoutSerial", {"--tag", "a:6:1", "--flow", "rtscts"}, "give --serial"},
    {"Rs485DelaysWithoutRs485",
     {"--tag", "a:6:1", "--serial", "/dev/null", "--rs485-delays", "1,2"},
     "--rs485-delays and --rs485-rts set up the RS-485 mode: give --rs485 too"},
    {"Rs485RtsWithoutRs485",
     {"--tag", "a:6:1", "--serial", "/dev/null", "--rs485-rts", "after-send"},
     "give --rs485 too"},
    {"Rs485DelayPastTheKernels",
     {"--tag", "a:6:1", "--serial", "/dev/null", "--rs485", "--rs485-delays", "0,101"},
     "--rs485-delays '0,101': expected BEFORE,AFTER in whole milliseconds, each from 0 to 100"},
    {"Rs485DelaysOneNumber",
     {"--tag", "a:6:1", "--serial", "/dev/null", "--rs485", "--rs485-delays", "5"},
     "--rs485-delays '5': expected BEFORE,AFTER"},
    {"Rs485DelayFraction",
     {"--tag", "a:6:1", "--serial", "/dev/null", "--rs485", "--rs485-delays", "0.5,1"},
     "--rs485-delays '0.5,1': expected"},
    {"Rs485RtsWord",
     {"--tag", "a:6:1", "--serial", "/dev/null", "--rs485", "--rs485-rts", "high"},
     "--rs485-rts 'high': expected on-send or after-send"},
};

class OptionErrors : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionErrors, SayWhatIsWrong)
{
    expectSetupError(runHost(GetParam().arguments), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Host, OptionErrors, ::testing::ValuesIn(kOptionCases), CaseName());

TEST(DriverErrors, MissingLibraryIsNamed)
{
    // The tag is valid, which leaves the library path as the only thing to complain about.
    expectSetupError(runHost({"--driver", "/nonexistent/libjetter.so", "--tag", "a:6:1"}),
                     "cannot load the driver /nonexistent/libjetter.so");
}

TEST(DriverErrors, MissingExportIsNamed)
{
    // This library does load, so the failure comes from the later lookup of DataCom. The
    // std::string at the front is needed because two character pointers cannot be added.
    expectSetupError(runHost({"--driver", JETTER_INCOMPLETE_DRIVER, "--tag", "a:6:1"}),
                     std::string("the driver ") + JETTER_INCOMPLETE_DRIVER +
                         " has no export DataCom");
}

// A loopback port that nothing listens on: bound and let go again.
int closedPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port is 0, which asks the system to pick a free one when the socket is bound.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr *>(&address), size);
    // Reads back the port that was picked; until this call the structure still holds 0.
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size);
    // The socket never listened, so a connection attempt to the port is refused at once instead of
    // waiting for a timeout.
    close(fd);
    return ntohs(address.sin_port);
}

TEST(LinkErrors, ControllerThatCannotBeReachedAtTheStart)
{
    // Kept in a variable because the same port has to appear in the argument and twice in the
    // message; a second call could return another port.
    const std::string address = "127.0.0.1:" + std::to_string(closedPort());
    expectSetupError(runHost({"--tcp", address, "--tag", "a:6:1"}),
                     "TCP " + address + ": cannot connect to " + address);
    // The serial counterpart fails on opening the device. In both halves a link that is down at
    // the start is a set-up error, whereas one lost during a run is opened again and the run can
    // still end with status 0.
    expectSetupError(runHost({"--serial", "/nonexistent/tty", "--tag", "a:6:1"}),
                     "cannot open /nonexistent/tty");
}
} // namespace
