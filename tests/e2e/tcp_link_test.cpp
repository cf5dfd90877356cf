// The host's TCP link: the socket blocks in its calls, each bounded by a timeout, and is
// drained before a frame only after an exchange that did not end cleanly. Late replies,
// interrupts during a wait and a controller that goes away between frames.

#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "host_program.h"

namespace {
using std::chrono::milliseconds;
using std::chrono::seconds;

int number(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toInt();
}

// A reply that comes after its time is still dropped before the next frame, never taken
// for the reply to it.
TEST(TcpLink, LateRepliesAreDroppedNotTakenForTheNextReply)
{
    SimProgram slow = startSimOnTcp({"--delay", "80"}, "127.0.0.1:0");
    const HostResult late = runHost({"--tcp", slow.address, "--timeout", "40", "--gap", "60",
                                     "--retries", "1", "--tag", "a:6:1", "--once", "--json"});
    EXPECT_EQ(late.exitStatus, 1) << late.err;
    const QJsonObject summary = late.summary();
    EXPECT_EQ(number(summary, "goodReplies"), 0);
    EXPECT_EQ(number(summary, "framesSent"), 2);
    EXPECT_GE(number(summary, "lateBytesDropped"), 9); // the first 9-byte reply at least
    EXPECT_EQ(summary.value(QLatin1String("givenUp")).toObject(),
              QJsonObject({{QLatin1String("41"), 1}}));
}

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
