// The host's TCP link: the socket blocks in its calls, each bounded by a timeout.
// Interrupts during a wait and a controller that goes away between frames; late replies
// over TCP are with the other late replies in fault_injection_test.cpp.

#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "host_program.h"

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
} // namespace
