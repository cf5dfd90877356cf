// SPDX-License-Identifier: MIT
// jetter-sim as a process: it tells where it listens, serves one TCP client at a time, a new one
// replacing the old, and a raw pseudo-terminal, sends each reply after its delay, stops cleanly on
// SIGINT and SIGTERM with its counters on standard error, and refuses bad options with exit
// status 2.

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include "common/child_process.h"
#include "tests/sim/sim_wire.h"

namespace {
// Reads until `size` bytes arrived or `timeoutMs` ran out; returns what arrived.
std::vector<std::uint8_t> readFor(int fd, std::size_t size, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::uint8_t> bytes;
    while (bytes.size() < size) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd waiting = {fd, POLLIN, 0};
        // The time left is checked before poll because a negative timeout would make poll wait
        // without limit.
        if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) <= 0)
            break;
        std::uint8_t buffer[256];
        // Never takes more than is still missing, so bytes of a following reply or answer line
        // stay in the descriptor for the next call.
        const ssize_t n = read(fd, buffer, std::min(sizeof buffer, size - bytes.size()));
        if (n <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}

// kStart bounds the waits for an output line and for the exit of the process, kReplyMs the wait
// for a reply on a connection. A test that expects silence passes its own shorter limit to
// readFor, since it has to sit the limit out.
constexpr std::chrono::milliseconds kStart{10000};
constexpr int kReplyMs = 5000;

// The port of a "listening 127.0.0.1:PORT" line, 0 if the line is not one.
int listeningPort(const std::string &line)
{
    const std::string prefix = "listening 127.0.0.1:";
    const std::string port = line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : "";
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != port.npos)
        return 0;
    return std::stoi(port);
}

int connectTo(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends request and returns the hex of the next replyLength bytes (fewer after kReplyMs).
std::string ask(int fd, const std::string &request, std::size_t replyLength)
{
    const Bytes bytes = bytesOf(request);
    // A short write counts as a failure too. The text returned is not hex, so the caller's
    // comparison fails and shows the cause.
    if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        return "(write failed)";
    return hexOf(readFor(fd, replyLength, kReplyMs));
}

class SimProgram : public ::testing::Test {
protected:
    // Starts jetter-sim on a free loopback port and connects to it.
    int startTcp(std::vector<std::string> arguments)
    {
        // Port 0 lets the system choose a free port, so tests running side by side do not collide.
        // The choice is known only from the first output line, which has to be read before
        // connecting.
        arguments.insert(arguments.end(), {"--listen", "127.0.0.1:0"});
        process = std::make_unique<ChildProcess>(JETTER_SIM_PROGRAM, arguments);
        const std::string line = process->readLine(kStart).value_or("");
        port = listeningPort(line);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // an int. The caller checks the descriptor for -1 instead.
        EXPECT_NE(port, 0) << "first line: '" << line << "'";
        return port == 0 ? -1 : connectTo(port);
    }

    int stopAndWait(int signal)
    {
        // A result of -1 means that wait gave no status within kStart, so comparing with 0 also
        // catches a simulator that does not stop.
        process->signal(signal);
        return process->wait(kStart).value_or(-1);
    }

    // After startTcp or a pty start with --control 127.0.0.1:0: connects to the control
    // channel the second line names.
    int connectControl()
    {
        // Takes the next unread line, so it works only once after a start, when the first line has
        // already been consumed.
        const std::string line = process->readLine(kStart).value_or("");
        const std::string prefix = "control 127.0.0.1:";
        EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
        return line.rfind(prefix, 0) == 0 ? connectTo(std::stoi(line.substr(prefix.size()))) : -1;
    }

    std::unique_ptr<ChildProcess> process;
    // Kept after startTcp so that a test can open a second connection to the same simulator.
    int port = 0;
};

// One command on the control channel, and its answer line.
std::string command(int control, const std::string &line)
{
    const std::string text = line + "\n";
    if (write(control, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        return "(write failed)";
    // Reads byte by byte so that nothing after the newline is consumed. The newline is left out of
    // the answer; on a timeout or a closed connection the part that arrived is returned, which may
    // be empty.
    std::string answer;
    for (;;) {
        const std::vector<std::uint8_t> byte = readFor(control, 1, kReplyMs);
        if (byte.empty() || byte[0] == '\n')
            return answer;
        answer += static_cast<char>(byte[0]);
    }
}

// Both requests carry address 300 as 01 2C, high byte first (1 * 256 + 44). The byte before DB is
// the low byte of the sum of those before it: DA + 4C + 01 + 2C = 0x153 gives 53, and with 4B it
// is 0x152, so 52.
constexpr const char *kSetBit300 = "DA 4C 01 2C 53 DB";
constexpr const char *kReadBit300 = "DA 4B 01 2C 52 DB";
} // namespace

TEST_F(SimProgram, ServesOneTcpClientAtATimeTheNewestAndStopsOnSigterm)
{
    const int first = startTcp({});
    ASSERT_GE(first, 0);
    EXPECT_EQ(ask(first, "DA 4C 01 2C 53 DB", 4), "DA 4C 26 DB");

    // The second client replaces the first, which is closed, and is served at once.
    const int second = connectTo(port);
    ASSERT_GE(second, 0);
    // The first client set this bit, so reading 01 here shows that the registers belong to the
    // simulator and not to the connection.
    EXPECT_EQ(ask(second, "DA 4B 01 2C 52 DB", 4), "DA 4B 01 DB")
        << "the register outlives a client";
    // A socket closed by the peer polls as readable and then reads 0 bytes. Checking both tells a
    // close from a connection that is merely quiet and from one with data waiting.
    pollfd closed = {first, POLLIN, 0};
    char byte = 0;
    EXPECT_TRUE(poll(&closed, 1, kReplyMs) == 1 && read(first, &byte, 1) == 0);
    close(first);
    close(second);

    EXPECT_EQ(stopAndWait(SIGTERM), 0);
    EXPECT_NE(process->errors().find("a new client replaces 127.0.0.1:"), std::string::npos)
        << process->errors();
    // One request came from each client, and only the first of the two was a write, hence 2
    // requests, 2 replies and 1 write.
    EXPECT_NE(process->errors().find("requests 2 replies 2 malformed 0 dropped 0 shortened 0 "
                                     "garbled 0 corrupted 0 dead-station 0 writes 1"),
              std::string::npos);
}

TEST_F(SimProgram, StopsOnSigintWhileAClientIsConnected)
{
    const int client = startTcp({"--framing", "length-prefixed"});
    ASSERT_GE(client, 0);
    // The last byte of the expected reply is the sum of those before it: 06 + 00 + 00 + 05 + 02 =
    // 0D.
    EXPECT_EQ(ask(client, hexOf(lengthPrefixedFrame(5, 2, 300, 1)), 6), "06 00 00 05 02 0D");
    // The client is closed only after this, so the signal arrives while the connection is open.
    EXPECT_EQ(stopAndWait(SIGINT), 0);
    EXPECT_NE(process->errors().find("requests 1 replies 1"), std::string::npos);
    close(client);
}

TEST_F(SimProgram, SendsEachReplyAfterTheDelay)
{
    const int client = startTcp({"--delay", "400"});
    ASSERT_GE(client, 0);
    // The clock starts before the request is written, so the measured time covers the whole delay.
    // Only a lower bound is checked; a slow machine fails the test only if the reply takes longer
    // than kReplyMs.
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(ask(client, "DA 47 00 D1 F2 DB", 4), "DA 47 00 DB");
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(400));
    close(client);
}

TEST_F(SimProgram, AStopCutsALongDelayShort)
{
    // The delay is longer than kStart, so a simulator that sat it out before stopping would run
    // into the limit in stopAndWait.
    const int client = startTcp({"--delay", "60000"});
    ASSERT_GE(client, 0);
    const Bytes request = bytesOf("DA 47 00 D1 F2 DB");
    ASSERT_EQ(write(client, request.data(), request.size()), 6);
    // The 200 ms without a byte give the simulator time to read the request, so that the signal
    // comes while the reply is waiting.
    EXPECT_TRUE(readFor(client, 1, 200).empty());
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(stopAndWait(SIGTERM), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
    close(client);
}

// The control channel changes what the controller does while a client is served, and reads and
// writes its registers without a second client on the link.
TEST_F(SimProgram, AControlChannelChangesFaultsAndRegistersWhileItRuns)
{
    const int client = startTcp({"--control", "127.0.0.1:0"});
    ASSERT_GE(client, 0);
    const int control = connectControl();
    ASSERT_GE(control, 0);
    // The command names space, address and value. The bit set here is read over the client's link,
    // and the bit the client then clears is read back here, so both ways reach the same registers.
    EXPECT_EQ(command(control, "set 2 300 1"), "ok");
    EXPECT_EQ(ask(client, kReadBit300, 4), "DA 4B 01 DB");
    EXPECT_EQ(ask(client, "DA 4D 01 2C 54 DB", 4), "DA 4D 27 DB"); // cleared by a write
    EXPECT_EQ(command(control, "get 2 300"), "0");

    // Silent: the request is read and neither answered nor applied; then answered again.
    EXPECT_EQ(command(control, "silent on"), "ok");
    const Bytes setBit = bytesOf(kSetBit300);
    ASSERT_EQ(write(client, setBit.data(), setBit.size()), 6);
    EXPECT_TRUE(readFor(client, 1, 300).empty());
    // The unanswered request would have set the bit, so 0 shows that it was not applied. The read
    // after "silent off" confirms it over the link.
    EXPECT_EQ(command(control, "get 2 300"), "0");
    EXPECT_EQ(command(control, "silent off"), "ok");
    EXPECT_EQ(ask(client, kReadBit300, 4), "DA 4B 00 DB");

    EXPECT_EQ(command(control, "delay 300"), "ok");
    const auto sent = std::chrono::steady_clock::now();
    EXPECT_EQ(ask(client, kReadBit300, 4), "DA 4B 00 DB");
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(300));
    EXPECT_EQ(command(control, "delay 0"), "ok");
    EXPECT_EQ(command(control, "drop 100"), "ok");
    const Bytes read = bytesOf(kReadBit300);
    ASSERT_EQ(write(client, read.data(), read.size()), 6);
    EXPECT_TRUE(readFor(client, 1, 300).empty());
    EXPECT_EQ(command(control, "drop 0"), "ok");

    // The six requests are the first read, the clearing write, the silenced write, the read after
    // it, the delayed read and the dropped read. Four were answered; the other two count once as
    // dropped and once as silenced.
    EXPECT_EQ(command(control, "counters").rfind("requests 6 replies 4 malformed 0 dropped 1", 0),
              0u);
    EXPECT_NE(command(control, "counters").find("silenced 1"), std::string::npos);
    // Each bad command must get an error line and leave the channel usable, since the next one
    // goes over the same connection. The value 4294967296 is 2^32, one more than 32 bits can hold,
    // and 101 is just above the 100 accepted earlier.
    for (const char *bad : {"silent maybe", "delay -1", "drop 101", "get 9 0", "set 2 300",
                            "set 6 1 4294967296", "launch"})
        EXPECT_EQ(command(control, bad).rfind("error: ", 0), 0u) << bad;
    close(control);
    close(client);
    EXPECT_EQ(stopAndWait(SIGTERM), 0);
}

TEST_F(SimProgram, FallsSilentAfterAGivenNumberOfRequestsAndKeepsTheConnection)
{
    const int client = startTcp({"--silent-after", "2"});
    ASSERT_GE(client, 0);
    EXPECT_EQ(ask(client, kReadBit300, 4), "DA 4B 00 DB");
    EXPECT_EQ(ask(client, kReadBit300, 4), "DA 4B 00 DB");
    // The third and fourth requests go unanswered. One is a write, and the "writes 0" expected
    // below shows that it is not carried out either.
    for (const char *request : {kSetBit300, kReadBit300}) {
        const Bytes bytes = bytesOf(request);
        ASSERT_EQ(write(client, bytes.data(), bytes.size()), 6);
        EXPECT_TRUE(readFor(client, 1, 300).empty()) << request;
    }
    // A result of 0 means neither data nor end of file within 100 ms; a connection closed by the
    // simulator would make poll return 1.
    pollfd open = {client, POLLIN, 0};
    EXPECT_EQ(poll(&open, 1, 100), 0) << "the connection stays open";
    EXPECT_EQ(stopAndWait(SIGTERM), 0);
    EXPECT_NE(process->errors().find("requests 4 replies 2 malformed 0 dropped 0 shortened 0 "
                                     "garbled 0 corrupted 0 dead-station 0 writes 0 silenced 2"),
              std::string::npos)
        << process->errors();
    close(client);
}

// The registers outlive the program: written to the state file with every change, read at
// the next start. A file that holds no registers is refused.
TEST_F(SimProgram, KeepsItsRegistersAcrossARestartInTheStateFile)
{
    // The process id keeps test programs running at the same time off each other's file. The
    // remove clears a file left by an earlier process that had the same id, which would otherwise
    // supply the starting registers.
    const std::string path = "/tmp/jetter-sim-state-" + std::to_string(getpid());
    std::remove(path.c_str());
    const int first = startTcp({"--state", path});
    ASSERT_GE(first, 0);
    EXPECT_EQ(ask(first, kSetBit300, 4), "DA 4C 26 DB");
    // SIGKILL leaves the simulator no chance to save anything on its way out, so the bit can
    // survive only if it was in the file already. The wait makes sure the first process has gone
    // before the second opens the file.
    process->signal(SIGKILL);
    process->wait(kStart);
    close(first);

    const int second = startTcp({"--state", path});
    ASSERT_GE(second, 0);
    EXPECT_EQ(ask(second, kReadBit300, 4), "DA 4B 01 DB");
    EXPECT_EQ(stopAndWait(SIGTERM), 0);
    close(second);

    std::FILE *junk = std::fopen(path.c_str(), "w");
    ASSERT_NE(junk, nullptr);
    std::fputs("-1 2 300 one\n", junk);
    std::fclose(junk);
    ChildProcess refused(JETTER_SIM_PROGRAM, {"--state", path});
    EXPECT_EQ(refused.wait(kStart).value_or(-1), 2);
    EXPECT_NE(refused.errors().find(path + ":1: expected STATION SPACE ADDRESS VALUE"),
              std::string::npos)
        << refused.errors();
    std::remove(path.c_str());
}

// A reply still waiting its delay when the client is replaced: lost with the old connection,
// or with --forward-late sent into the new one, as a serial-to-Ethernet converter does.
TEST_F(SimProgram, ALateReplyGoesWithItsConnectionOrIntoTheNextOne)
{
    for (const bool forward : {false, true}) {
        SCOPED_TRACE(forward ? "forwarding" : "dropping");
        std::vector<std::string> options = {"--delay", "300"};
        if (forward)
            options.push_back("--forward-late");
        const int first = startTcp(options);
        ASSERT_GE(first, 0);
        const Bytes request = bytesOf(kReadBit300);
        ASSERT_EQ(write(first, request.data(), request.size()), 6);
        // The request is about 100 ms old when its connection closes, so the reply, due at 300 ms,
        // falls into the time of the second client. That client listens for up to 1000 ms; without
        // forwarding it must get nothing, which hexOf turns into an empty string.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        close(first);
        const int second = connectTo(port);
        ASSERT_GE(second, 0);
        EXPECT_EQ(hexOf(readFor(second, 4, 1000)), forward ? "DA 4B 00 DB" : "");
        close(second);
        // Each round stops its simulator, because the next startTcp starts a new one with other
        // options.
        EXPECT_EQ(stopAndWait(SIGTERM), 0);
    }
}

TEST_F(SimProgram, ForgetsAPartFrameAfterASecondOfSilence)
{
    const int client = startTcp({});
    ASSERT_GE(client, 0);
    // These four bytes lack the closing DB, so no reply comes and ask returns an empty string
    // after its full kReplyMs.
    EXPECT_EQ(ask(client, "DA 7E 01 00", 1), "");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(ask(client, "DA 47 00 D1 F2 DB", 4), "DA 47 00 DB");
    EXPECT_EQ(stopAndWait(SIGTERM), 0);
    // The part frame counts as malformed and not as a request. Had its bytes been kept, the next
    // request would have been taken as their continuation and not answered as here.
    EXPECT_NE(process->errors().find("requests 1 replies 1 malformed 1"), std::string::npos);
    close(client);
}

TEST_F(SimProgram, ServesARawPseudoTerminalAcrossReopens)
{
    // startTcp cannot be used here: it adds --listen, which is refused together with --pty.
    process = std::make_unique<ChildProcess>(JETTER_SIM_PROGRAM, std::vector<std::string>{"--pty"});
    const std::string line = process->readLine(kStart).value_or("");
    ASSERT_EQ(line.rfind("pty /dev/", 0), 0u) << line;
    // Skips "pty " and keeps the device path.
    const std::string device = line.substr(4);

    // CR, LF, XON and XOFF in address and value: a tty that is not raw would alter them.
    for (int round = 0; round < 2; ++round) {
        // O_NOCTTY keeps the device from becoming the controlling terminal of the test process.
        // Each round opens and closes it anew, so the second shows that the simulator goes on
        // serving after its only user has left.
        const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << device;
        EXPECT_EQ(ask(fd, "DA 7F 01 00 0D 0A 11 13 0A 0D 0A 11 13 95 DB", 4), "DA 7F 59 DB");
        EXPECT_EQ(ask(fd, "DA 7E 01 00 0D 0A 11 13 94 DB", 9), "DA 7E 01 0D 0A 11 13 94 DB");
        close(fd);
    }
    EXPECT_EQ(stopAndWait(SIGTERM), 0);
    // Two requests in each of two rounds, all counted by the same process.
    EXPECT_NE(process->errors().find("requests 4 replies 4"), std::string::npos);
}

TEST(SimProgramOptions, HelpListsTheOptions)
{
    ChildProcess process(JETTER_SIM_PROGRAM, {"--help"});
    EXPECT_EQ(process.wait(kStart).value_or(-1), 0);
    const std::string usage = process.output();
    // The list is kept by hand: an option added to the program is checked here only once it is
    // added to this list.
    for (const char *option : {"--framing", "--listen", "--pty", "--drop", "--short", "--garbage",
                               "--corrupt", "--delay", "--dead-station", "--seed", "--live",
                               "--station", "--baud", "--parity", "--turnaround", "--jitter",
                               "--silent-after", "--control", "--forward-late", "--state"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

namespace {
struct BadOptions {
    std::vector<std::string> arguments;
    const char *named; // what the message must name
};

// GoogleTest prints a failing parameter with this operator, found because it is in the namespace
// of BadOptions; without it the message would show raw bytes.
std::ostream &operator<<(std::ostream &out, const BadOptions &c)
{
    for (const std::string &argument : c.arguments)
        out << argument << ' ';
    return out;
}

class SimProgramBadOptions : public ::testing::TestWithParam<BadOptions> {};
} // namespace

TEST_P(SimProgramBadOptions, ExitWithStatus2AndNameTheOption)
{
    ChildProcess process(JETTER_SIM_PROGRAM, GetParam().arguments);
    ASSERT_TRUE(process.started());
    // Status 2 is the program's own refusal. A child still running after kStart gives -1 and fails
    // as well.
    EXPECT_EQ(process.wait(kStart).value_or(-1), 2);
    EXPECT_EQ(process.output(), "") << "nothing may look like a listening line";
    EXPECT_NE(process.errors().find(GetParam().named), std::string::npos);
}

// Several cases sit just past a limit or depend on a combination: 256 does not fit a byte, 70000
// is above the largest port 65535, and --forward-late is refused only because --pty stands beside
// it. No name generator is given, so tests are numbered by position and a case inserted in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SimProgramBadOptions,
    ::testing::Values(
        BadOptions{{"--bogus"}, "--bogus"}, BadOptions{{"listen"}, "listen"},
        BadOptions{{"--drop", "150"}, "--drop"}, BadOptions{{"--short", "-1"}, "--short"},
        BadOptions{{"--garbage", "ten"}, "--garbage"}, BadOptions{{"--drop"}, "--drop"},
        BadOptions{{"--corrupt", "100.5"}, "--corrupt"},
        BadOptions{{"--delay", "-5"}, "--delay"}, BadOptions{{"--delay=2.5"}, "--delay"},
        BadOptions{{"--seed", "-3"}, "--seed"}, BadOptions{{"--framing", "serial"}, "--framing"},
        BadOptions{{"--listen", "127.0.0.1:70000"}, "--listen"},
        BadOptions{{"--listen", "127.0.0.1"}, "--listen"},
        BadOptions{{"--station", "256"}, "--station"},
        BadOptions{{"--dead-station", "3"}, "--dead-station"},
        BadOptions{{"--framing", "length-prefixed", "--station", "1"}, "--station"},
        BadOptions{{"--live=yes"}, "--live"},
        BadOptions{{"--pty", "--listen", "127.0.0.1:0"}, "--pty"},
        BadOptions{{"--baud", "10"}, "--baud"}, BadOptions{{"--parity", "mark"}, "--parity"},
        BadOptions{{"--turnaround", "2"}, "--turnaround"},
        BadOptions{{"--baud", "9600", "--turnaround", "-1"}, "--turnaround"},
        BadOptions{{"--silent-after", "-1"}, "--silent-after"},
        BadOptions{{"--jitter", "x"}, "--jitter"},
        BadOptions{{"--control", "127.0.0.1"}, "--control"},
        BadOptions{{"--pty", "--forward-late"}, "--forward-late"},
        BadOptions{{"--state"}, "--state"}));

// A link that cannot be set up is a set-up error like a bad option: status 2, and no
// listening line. The port is held by a listener of the test's own.
TEST(SimProgramSetup, AnAddressInUseEndsWithStatus2)
{
    const int holder = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The port in address is still 0, so the system picks a free one, and getsockname then writes
    // the choice back into address.
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr *>(&address), size), 0);
    ASSERT_EQ(listen(holder, 1), 0);
    ASSERT_EQ(getsockname(holder, reinterpret_cast<sockaddr *>(&address), &size), 0);
    // From here on the name listen means this string and hides the socket function, so the call
    // above has to come first. The port is stored in network byte order, hence ntohs.
    const std::string listen = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    ChildProcess process(JETTER_SIM_PROGRAM, {"--listen", listen});
    EXPECT_EQ(process.wait(kStart).value_or(-1), 2) << process.errors();
    EXPECT_EQ(process.output(), "");
    EXPECT_NE(process.errors().find("jetter-sim: "), std::string::npos);
    // The holder stays open until the child has ended; closing it earlier would free the port and
    // let the simulator start.
    close(holder);
}
