// SPDX-License-Identifier: MIT
// examples/minimal_host, the host a newcomer copies, end to end: against jetter-sim, against a
// controller that answers one request after the host's timeout, and against one that never
// answers; set-up errors end it before any exchange.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <thread>

#include "host_program.h"
#include "loopback_peer.h"
#include "sim/delimited_frames.h"

namespace {
using std::chrono::milliseconds;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;

const std::string kDriver = JETTER_DRIVER_PATH;

HostResult finish(ChildProcess &host, std::chrono::milliseconds timeout)
{
    HostResult result;
    const std::optional<int> status = host.wait(timeout);
    result.out = host.output();
    result.err = host.errors();
    if (!status)
        ADD_FAILURE() << "minimal_host did not finish in time; stderr: " << result.err;
    result.exitStatus = status.value_or(-1);
    return result;
}

HostResult runMinimalHost(const std::vector<std::string> &arguments)
{
    ChildProcess host(JETTER_MINIMAL_HOST_PATH, arguments);
    return finish(host, seconds(30));
}

std::vector<std::string> passLines(const std::string &out)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("pass ", 0) == 0)
            lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> samePasses(int passes, const std::string &values)
{
    std::vector<std::string> lines;
    for (int pass = 1; pass <= passes; ++pass)
        lines.push_back("pass " + std::to_string(pass) + ": " + values);
    return lines;
}

struct Summary {
    int passes = -1, frames = -1, good = -1, retries = -1, givenUp = -1, strayBytes = -1;
};

Summary summaryOf(const std::string &out)
{
    Summary s;
    const std::size_t at = out.find("summary: ");
    if (at == std::string::npos ||
        std::sscanf(out.c_str() + at,
                    "summary: %d passes, %d frames, %d good, %d retries, %d given up, %d stray "
                    "bytes dropped",
                    &s.passes, &s.frames, &s.good, &s.retries, &s.givenUp, &s.strayBytes) != 6)
        ADD_FAILURE() << "no summary in: " << out;
    return s;
}

// A controller whose registers hold fixed values, answering in order with the simulated
// controller's delimited frame parser and reply builder. The third read of speed it answers
// 375 ms late: after the host's 250 ms timeout, and before the host, which listens one timeout
// more after a timeout, sends its retry.
class LatePeer {
public:
    static constexpr milliseconds kLate{375};

    const std::string &address() const { return listener_.address(); }
    int requests() const { return requests_; }
    std::int32_t value(int space, std::uint32_t address) const
    {
        return registers_.at({space, address});
    }

    // Serves one connection until the host closes it, for at most `timeout`.
    void serve(milliseconds timeout)
    {
        int speedReads = 0;
        requests_ = serveDelimited(listener_, timeout, [&](const SimRequest &request) {
            const std::pair<int, std::uint32_t> key{request.space, request.address};
            if (request.isWrite)
                registers_[key] = request.values.front();
            else if (key == kSpeed && ++speedReads == 3)
                std::this_thread::sleep_for(kLate);
            return std::optional<std::vector<std::uint8_t>>(
                buildDelimitedReply(request, {registers_[key]}));
        });
    }

private:
    static constexpr std::pair<int, std::uint32_t> kSpeed{SimSpace7E7F, 500};

    Listener listener_;
    // Speed is 1234 once the host has written it; its neighbours are read with replies of
    // the same length, so a reply taken for another's would pass as good.
    std::map<std::pair<int, std::uint32_t>, std::int32_t> registers_ = {
        {kSpeed, 77}, {{SimSpace7E7F, 501}, -70000}, {{SimSpace7E7F, 502}, 5}};
    int requests_ = 0;
};

TEST(MinimalHost, PollsJetterSimAndReadsItsWriteBack)
{
    const SimProgram sim = startSimOnTcp({}, "127.0.0.1:0");
    ASSERT_FALSE(sim.address.empty());
    const HostResult result = runMinimalHost({kDriver, sim.address, JETTER_EXAMPLE_TAGS, "3"});
    EXPECT_EQ(result.exitStatus, 0) << result.err;
    EXPECT_NE(result.out.find("read once: speed = 1234\n"), std::string::npos) << result.out;
    EXPECT_EQ(passLines(result.out),
              samePasses(3, "counter=0 blink=0 speed=1234 setpoint=0 lamp=0 levels=[0, 0, 0]"));
    const Summary summary = summaryOf(result.out);
    EXPECT_EQ(summary.passes, 3);
    EXPECT_EQ(summary.good, summary.frames);
    EXPECT_EQ(summary.givenUp, 0);
}

// The late reply comes after the host's timeout, while it listens before its retry, and is
// dropped there; the retry is answered in turn. The three tags' replies have the same
// length, so a reply taken for the next request's would show as a wrong value, not as a
// failure.
TEST(MinimalHost, AReplyAfterTheTimeoutIsDroppedNotTakenForAnother)
{
    const TemporaryFile tags("speed 6 500\nnext 6 501\nlast 6 502\n");
    LatePeer peer;
    ChildProcess host(JETTER_MINIMAL_HOST_PATH, {kDriver, peer.address(), tags.path(), "5"});
    peer.serve(seconds(20));
    const HostResult result = finish(host, seconds(10));

    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    EXPECT_EQ(peer.value(SimSpace7E7F, 500), 1234);
    EXPECT_NE(result.out.find("read once: speed = 1234\n"), std::string::npos) << result.out;
    EXPECT_EQ(passLines(result.out), samePasses(5, "speed=1234 next=-70000 last=5"));
    const Summary summary = summaryOf(result.out);
    EXPECT_EQ(summary.frames, peer.requests());
    EXPECT_EQ(summary.givenUp, 0);
    EXPECT_EQ(summary.retries, 1) << "the timeout costs one retry";
    EXPECT_EQ(summary.strayBytes, 9) << "the late reply is dropped whole";
}

// Nobody answers: the write and the tag are each sent three times (retryLimit 2) and given
// up, the once-read goes with the write, and after a pass without a good reply the host ends.
TEST(MinimalHost, ASilentControllerEndsTheRunWithStatus1)
{
    const TemporaryFile tags("counter 6 0\n");
    const Listener silent;
    const HostResult result = runMinimalHost({kDriver, silent.address(), tags.path(), "3"});
    EXPECT_EQ(result.exitStatus, 1) << result.err;
    EXPECT_NE(result.err.find("controller silent"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("read once: speed given up\n"), std::string::npos) << result.out;
    EXPECT_EQ(passLines(result.out), std::vector<std::string>{"pass 1: counter=?"});
    const Summary summary = summaryOf(result.out);
    EXPECT_EQ(summary.frames, 6);
    EXPECT_EQ(summary.good, 0);
    EXPECT_EQ(summary.retries, 4);
    EXPECT_EQ(summary.givenUp, 2);
}

TEST(MinimalHost, SetUpErrorsEndItWithStatus2BeforeAnyExchange)
{
    const TemporaryFile badType("speed 6 500\nlamp 9 101\n");
    const TemporaryFile twice("speed 6 500\nspeed 3 200\n");
    const TemporaryFile none("# no tags\n");
    const std::string tags = JETTER_EXAMPLE_TAGS;
    std::string closed;
    {
        const Listener gone;
        closed = gone.address();
    }
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "usage: minimal_host DRIVER HOST:PORT TAGS [PASSES]"},
        {{kDriver, closed, tags, "0"}, "usage:"},
        {{kDriver, closed, tags, "3", "more"}, "usage:"},
        {{"/nonexistent/libjetter.so", closed, tags}, "cannot load the driver"},
        {{JETTER_INCOMPLETE_DRIVER, closed, tags}, "the driver has no export DataCom"},
        {{kDriver, closed, "/nonexistent/tags.txt"}, "cannot read the tag file"},
        {{kDriver, closed, badType.path()}, badType.path() + ":2: expected"},
        {{kDriver, closed, twice.path()}, twice.path() + ":2: expected a new NAME"},
        {{kDriver, closed, none.path()}, "holds no tag"},
        {{kDriver, "127.0.0.1", tags}, "cannot connect"},
        {{kDriver, closed, tags}, "cannot connect"},
    };
    for (const auto &[arguments, message] : cases) {
        SCOPED_TRACE(message);
        const HostResult result = runMinimalHost(arguments);
        EXPECT_EQ(result.exitStatus, 2);
        EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}
} // namespace
