// SPDX-License-Identifier: MIT
// The host's TCP link: the socket blocks in its calls, each bounded by a timeout.
// Interrupts during a wait, a controller that goes away between frames, and the pauses before
// connecting again; late replies over TCP are with the other late replies in
// fault_injection_test.cpp and reply_framing_test.cpp.

#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "case_names.h"
#include "host_program.h"
#include "scripted_controller.h"

namespace {
using std::chrono::milliseconds;
using std::chrono::seconds;

// SIGINT or SIGTERM while the host waits in a receive for a reply that is seconds away ends
// the wait at once, not when the reply or the timeout comes.
TEST(TcpLink, AnInterruptEndsAWaitForAReplyAtOnce)
{
    for (const int signal : {SIGINT, SIGTERM}) {
        SimProgram slow = startSimOnTcp({"--delay", "20000"}, "127.0.0.1:0");
        std::unique_ptr<ChildProcess> host =
            startHost({"--tcp", slow.address, "--timeout", "60000", "--tag", "a:6:1", "--json"});
        std::this_thread::sleep_for(milliseconds(500));
        host->signal(signal);
        // Well before the reply (20 s) and the timeout (60 s).
        EXPECT_EQ(host->wait(seconds(10)), 0) << host->errors();
        HostResult result;
        result.out = host->output();
        EXPECT_TRUE(result.summary().value(QLatin1String("interrupted")).toBool()) << result.out;
        EXPECT_EQ(number(result.summary(), "goodReplies"), 0);
    }
}

// The controller goes away while the host waits between frames: the host finds out with the
// next frame, reports it, opens the link again and sends the frame there. No reply counts as
// failed, so even without retries nothing is given up.
TEST(TcpLink, AControllerGoneBetweenFramesCostsNoFailedReply)
{
    SimProgram first = startSimOnTcp({}, "127.0.0.1:0");
    ASSERT_FALSE(first.address.empty());
    std::unique_ptr<ChildProcess> host =
        startHost({"--tcp", first.address, "--tag", "a:6:1", "--retries", "0", "--cycles", "2",
                   "--gap", "400", "--json"});
    ASSERT_TRUE(host->readLineStartingWith("{\"cycle\":1", seconds(10))) << host->errors();

    first.process->signal(SIGKILL);
    first.process->wait(seconds(5));
    SimProgram second = startSimOnTcp({}, first.address);
    ASSERT_EQ(second.address, first.address);

    ASSERT_EQ(host->wait(seconds(30)), 0) << host->errors();
    HostResult result;
    result.out = host->output();
    const QJsonObject summary = result.summary();
    EXPECT_EQ(number(summary, "cycles"), 2);
    EXPECT_GE(number(summary, "linkLosses"), 1) << result.out;
    EXPECT_EQ(number(summary, "retries"), 0) << result.out;
    EXPECT_EQ(number(summary, "givenUpTotal"), 0) << result.out;
}
struct BackoffCase {
    const char *name;
    int answersPerConnection;  // before the controller closes the connection
    std::vector<int> pausesMs; // at least, between connections; the last repeats
    int longestMs;             // at most, between connections
};

// --reconnect-max 400. A gateway that accepts and closes at once gets connections 100, 200,
// then 400 ms apart; one that answers a request first has every good reply reset the pause.
// clang-format off
const BackoffCase kBackoffCases[] = {
    {"ClosedAtOnce",         0, {100, 200, 400}, 650},
    {"ClosedAfterAGoodReply", 1, {100},          350},
};
// clang-format on

// The most connections that fit in `withinMs` when each comes after its least pause.
std::size_t mostConnections(const std::vector<int> &pausesMs, int withinMs)
{
    std::size_t connections = 1;
    for (int at = 0;; ++connections) {
        at += pausesMs[std::min(connections - 1, pausesMs.size() - 1)];
        if (at > withinMs)
            return connections;
    }
}

class Reconnect : public ::testing::TestWithParam<BackoffCase> {};

TEST_P(Reconnect, PausesGrowUntilAGoodReply)
{
    const BackoffCase &c = GetParam();
    ScriptedController gateway(ScriptedController::Transport::Tcp, {{{SimSpace7E7F, 1}, 3}}, {},
                               c.answersPerConnection);
    std::unique_ptr<ChildProcess> host = startHost(
        {"--tcp", gateway.address(), "--tag", "a:6:1", "--reconnect-max", "400", "--json"});
    constexpr int kWatchedMs = 2500;
    std::this_thread::sleep_for(milliseconds(kWatchedMs));
    host->signal(SIGINT);
    const std::optional<int> status = host->wait(seconds(10));
    gateway.stop();
    EXPECT_TRUE(status == 0 || status == 1) << host->errors();

    const std::vector<std::chrono::steady_clock::time_point> connections = gateway.connections();
    // A tight loop would make hundreds.
    ASSERT_GE(connections.size(), 5u);
    EXPECT_LE(connections.size(), mostConnections(c.pausesMs, kWatchedMs));
    // The least pauses hold for every connection; the most, but for one that a busy machine
    // may have held up.
    int overLongest = 0;
    for (std::size_t i = 1; i < connections.size(); ++i) {
        const int apart = static_cast<int>(
            std::chrono::duration_cast<milliseconds>(connections[i] - connections[i - 1]).count());
        const int least = c.pausesMs[std::min(i - 1, c.pausesMs.size() - 1)];
        EXPECT_GE(apart, least - 5) << "connection " << i + 1;
        overLongest += apart > c.longestMs ? 1 : 0;
    }
    EXPECT_LE(overLongest, 1) << "pauses longer than " << c.longestMs << " ms";
}

INSTANTIATE_TEST_SUITE_P(Gateways, Reconnect, ::testing::ValuesIn(kBackoffCases), CaseName());
} // namespace
