// SPDX-License-Identifier: MIT
// jetter-host and jetter-sim as two processes: over loopback TCP and over a pseudo-terminal
// pair (the host's serial path on a real tty), in both wire variants; a controller that goes
// away and comes back; faults injected on the far side.

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "case_names.h"
#include "host_program.h"
#include "scripted_controller.h"

namespace {
using std::chrono::milliseconds;
using std::chrono::seconds;

// The request count jetter-sim prints when it stops.
int requestsServed(SimProgram &sim)
{
    sim.process->signal(SIGINT);
    EXPECT_EQ(sim.process->wait(seconds(10)), 0) << sim.process->errors();
    return capturedNumber(sim.process->errors(), "requests ([0-9]+)");
}

struct LinkCase {
    const char *name;
    const char *framing;
    bool pty;
};

const LinkCase kLinkCases[] = {
    {"TcpDelimited", "delimited", false},
    {"TcpLengthPrefixed", "length-prefixed", false},
    {"PtyDelimited", "delimited", true},
    {"PtyLengthPrefixed", "length-prefixed", true},
};

class TwoProcesses : public ::testing::TestWithParam<LinkCase> {};

TEST_P(TwoProcesses, WritesReadBackAndEveryFrameIsServed)
{
    const LinkCase &c = GetParam();
    SimProgram sim = c.pty ? startSimOnPty({"--framing", c.framing})
                           : startSimOnTcp({"--framing", c.framing}, "127.0.0.1:0");
    ASSERT_FALSE(sim.address.empty());
    // A pseudo-terminal takes any line settings; they are set up all the same.
    std::vector<std::string> link = {"--tcp", sim.address};
    if (c.pty)
        link = {"--serial", sim.address, "--baud", "19200", "--parity", "even", "--stop-bits", "2"};
    // clang-format off
    std::vector<std::string> arguments = {
        "--framing", c.framing, "--tag", "sp:6:500", "--tag", "lv:4:10:2", "--tag", "lamp:1:101",
        "--write", "sp=-5", "--write", "lv=7,8", "--write", "lamp=1", "--read-once", "sp",
        "--cycles", "3", "--json"};
    // clang-format on
    arguments.insert(arguments.end(), link.begin(), link.end());

    const HostResult result = runHost(arguments);
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const QJsonObject values = result.lastCycleValues();
    EXPECT_EQ(values.value(QLatin1String("sp")).toInt(), -5);
    EXPECT_EQ(values.value(QLatin1String("lv")), QJsonValue(QJsonArray({7, 8})));
    EXPECT_EQ(values.value(QLatin1String("lamp")).toInt(), 1);
    const std::vector<QJsonObject> reads = result.eventsOf("once-read");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].value(QLatin1String("values")).toInt(), -5);

    const QJsonObject summary = result.summary();
    EXPECT_EQ(number(summary, "goodReplies"), number(summary, "framesSent"));
    EXPECT_EQ(requestsServed(sim), number(summary, "framesSent"));
}

INSTANTIATE_TEST_SUITE_P(Links, TwoProcesses, ::testing::ValuesIn(kLinkCases), CaseName());

// Over a real socket and a real tty the timeout and the short reply take their own paths.
TEST(FaultsOnTheFarSide, GiveUpOverTcpAndPty)
{
    SimProgram silent = startSimOnTcp({"--drop", "100"}, "127.0.0.1:0");
    const HostResult noReply = runHost({"--tcp", silent.address, "--tag", "a:6:1", "--retries", "1",
                                        "--timeout", "50", "--once", "--json"});
    EXPECT_EQ(noReply.exitStatus, 1) << noReply.err;
    EXPECT_EQ(noReply.summary().value(QLatin1String("givenUp")).toObject(),
              QJsonObject({{QLatin1String("41"), 1}}));

    SimProgram cutting = startSimOnPty({"--framing", "length-prefixed", "--short", "100"});
    const HostResult shortReply =
        runHost({"--serial", cutting.address, "--framing", "length-prefixed", "--tag", "a:6:1",
                 "--retries", "0", "--timeout", "50", "--once", "--json"});
    EXPECT_EQ(shortReply.exitStatus, 1) << shortReply.err;
    EXPECT_EQ(shortReply.summary().value(QLatin1String("givenUp")).toObject(),
              QJsonObject({{QLatin1String("71"), 1}}));
}

// The controller goes away in the middle of a run and comes back on the same port: the host
// says so, opens the connection again after its pauses and finishes the run.
TEST(LostConnection, IsReportedAndOpenedAgain)
{
    SimProgram first = startSimOnTcp({}, "127.0.0.1:0");
    ASSERT_FALSE(first.address.empty());
    std::unique_ptr<ChildProcess> host =
        startHost({"--tcp", first.address, "--tag", "a:6:1", "--tag", "b:6:2", "--retries", "5",
                   "--cycles", "20", "--gap", "20", "--json"});
    ASSERT_TRUE(host->readLineStartingWith("{\"cycle\":2", seconds(10))) << host->errors();

    first.process->signal(SIGKILL);
    first.process->wait(seconds(5));
    std::this_thread::sleep_for(milliseconds(300));
    SimProgram second = startSimOnTcp({}, first.address);
    ASSERT_EQ(second.address, first.address);

    ASSERT_EQ(host->wait(seconds(30)), 0) << host->errors();
    HostResult result;
    result.out = host->output();
    const QJsonObject summary = result.summary();
    EXPECT_EQ(number(summary, "cycles"), 20);
    EXPECT_GE(number(summary, "linkLosses"), 1);
    bool lost = false;
    bool reopened = false;
    bool refused = false;
    for (const QJsonObject &event : result.eventsOf("link")) {
        const QString message = event.value(QLatin1String("message")).toString();
        lost = lost || message.contains(QLatin1String("connection lost"));
        refused = refused || message.contains(QLatin1String("next try in"));
        reopened = reopened || message.contains(QLatin1String("open again"));
    }
    EXPECT_TRUE(lost && refused && reopened) << result.out;
}
// A host whose old connection was left half open (its machine went away without closing it)
// connects again: jetter-sim closes the old connection, says so, and serves the new one.
TEST(OneClientAtATime, AReconnectingHostIsNotLockedOutByAHalfOpenConnection)
{
    SimProgram sim = startSimOnTcp({}, "127.0.0.1:0");
    ASSERT_FALSE(sim.address.empty());
    const int halfOpen = connectToLoopback(sim.address);
    ASSERT_GE(halfOpen, 0);

    const HostResult result = runHost(
        {"--tcp", sim.address, "--tag", "a:6:500", "--write", "a=42", "--cycles", "2", "--json"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_EQ(result.lastCycleValues().value(QLatin1String("a")).toInt(), 42) << result.out;
    EXPECT_EQ(number(result.summary(), "retries"), 0) << result.out;

    pollfd closed = {halfOpen, POLLIN, 0};
    char byte = 0;
    EXPECT_TRUE(poll(&closed, 1, 5000) == 1 && read(halfOpen, &byte, 1) == 0)
        << "the old connection is closed";
    close(halfOpen);
    sim.process->signal(SIGINT);
    EXPECT_EQ(sim.process->wait(seconds(10)), 0);
    EXPECT_TRUE(containsMatch(sim.process->errors(),
                              "a new client replaces 127\\.0\\.0\\.1:[0-9]+, whose connection is "
                              "closed"))
        << sim.process->errors();
}

// A peer on loopback that answers every request with the first two bytes of a reply and
// closes the connection, as a gateway does that loses its serial side mid-reply.
class HalfReplyPeer {
public:
    HalfReplyPeer()
    {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
            listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr *>(&address), &size) != 0) {
            ADD_FAILURE() << "cannot listen on loopback";
            return;
        }
        address_ = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
        thread_ = std::thread([this] { serve(); });
    }

    ~HalfReplyPeer()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        close(listener_);
    }

    const std::string &address() const { return address_; }
    int connections() const { return connections_; }

private:
    void serve()
    {
        while (!stop_) {
            pollfd wanted = {listener_, POLLIN, 0};
            if (poll(&wanted, 1, 50) <= 0)
                continue;
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0)
                continue;
            ++connections_;
            char request[512];
            pollfd readable = {connection, POLLIN, 0};
            if (poll(&readable, 1, 2000) > 0 && read(connection, request, sizeof request) > 0)
                static_cast<void>(write(connection, "\x02\x00", 2));
            close(connection);
        }
    }

    int listener_ = -1;
    std::string address_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// Each reply is cut off by the link closing: the host reports the loss, opens the link
// again for the retry and, once the variable is given up, ends the run with status 1.
TEST(LostConnection, MidReplyCountsAsAFailedReplyAndTheRunEnds)
{
    HalfReplyPeer peer;
    ASSERT_FALSE(peer.address().empty());
    const HostResult result = runHost({"--tcp", peer.address(), "--tag", "a:6:1", "--retries", "1",
                                       "--timeout", "500", "--once", "--json"},
                                      seconds(20));
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    const QJsonObject summary = result.summary();
    EXPECT_GE(number(summary, "linkLosses"), 2) << result.out;
    EXPECT_EQ(summary.value(QLatin1String("givenUp")).toObject().size(), 1) << result.out;
    EXPECT_GE(peer.connections(), 2);
}
} // namespace
