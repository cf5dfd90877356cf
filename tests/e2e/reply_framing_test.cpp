// SPDX-License-Identifier: MIT
// How jetter-host collects replies on a byte stream, over TCP and a pseudo-terminal, against
// controllers written here that answer late, a byte at a time, or with a byte too many.
// Before each send the host drops and counts what came since the last reply, after a reply
// that did not come in time it listens one timeout more, and surplus bytes that came with a
// reply make it a wrong length. The three tags have replies of one length, so a reply taken
// for another request's would pass as good: every value shown must be the controller's.

#include <QJsonObject>

#include <gtest/gtest.h>

#include "case_names.h"
#include "host_program.h"
#include "scripted_controller.h"

namespace {
using std::chrono::milliseconds;
using std::chrono::seconds;
using Transport = ScriptedController::Transport;

constexpr int kCycles = 5;
// The host's timeout; a late reply comes after it, and before the listening after it ends.
constexpr milliseconds kTimeout(250);
constexpr milliseconds kLate(375);

const ScriptedController::Registers kRegisters = {
    {{SimSpace7E7F, 500}, 1234}, {{SimSpace7E7F, 501}, -70000}, {{SimSpace7E7F, 502}, 5}};
const QJsonObject kValues = {
    {QLatin1String("a"), 1234}, {QLatin1String("b"), -70000}, {QLatin1String("c"), 5}};

// The fourth request (the first tag's second read) is the one a plan picks out.
bool isFourth(int number)
{
    return number == 4;
}

struct FramingCase {
    const char *name;
    Transport transport;
    ScriptedController::Plan plan;
    int retries;      // failed replies the misbehaviour costs
    int droppedBytes; // stray bytes dropped before a send; -1: some, not all 9 of a reply
};

ReplyPlan lateOnce(const SimRequest &, int number)
{
    ReplyPlan plan;
    if (isFourth(number))
        plan.delay = kLate;
    return plan;
}

ReplyPlan byteByByte(const SimRequest &, int)
{
    ReplyPlan plan;
    plan.byteByByte = true;
    plan.pause = milliseconds(3);
    return plan;
}

// The fourth reply comes a byte every 45 ms: the timeout ends with 6 of its 9 bytes, the other
// 3 come while the host listens before its retry.
ReplyPlan byteByByteAcrossTheTimeout(const SimRequest &, int number)
{
    ReplyPlan plan;
    if (isFourth(number)) {
        plan.byteByByte = true;
        plan.pause = milliseconds(45);
    }
    return plan;
}

ReplyPlan oneByteTooMany(const SimRequest &, int number)
{
    ReplyPlan plan;
    if (isFourth(number))
        plan.extra = {0x00};
    return plan;
}

// clang-format off
const FramingCase kFramingCases[] = {
    // The late reply is dropped while the host listens before its retry.
    {"TcpLateOnce",                   Transport::Tcp, lateOnce,                   1,  9},
    {"PtyLateOnce",                   Transport::Pty, lateOnce,                   1,  9},
    {"TcpByteByByte",                 Transport::Tcp, byteByByte,                 0,  0},
    {"PtyByteByByte",                 Transport::Pty, byteByByte,                 0,  0},
    // What the timeout leaves of the reply is dropped while the host listens.
    {"TcpByteByByteAcrossTheTimeout", Transport::Tcp, byteByByteAcrossTheTimeout, 1, -1},
    {"PtyByteByByteAcrossTheTimeout", Transport::Pty, byteByByteAcrossTheTimeout, 1, -1},
    // The surplus byte comes with the reply: a wrong length, retried; nothing is left over.
    {"TcpOneByteTooMany",             Transport::Tcp, oneByteTooMany,             1,  0},
    {"PtyOneByteTooMany",             Transport::Pty, oneByteTooMany,             1,  0},
};
// clang-format on

class ReplyFraming : public ::testing::TestWithParam<FramingCase> {};

TEST_P(ReplyFraming, EveryValueShownIsTheControllersOwn)
{
    const FramingCase &c = GetParam();
    ScriptedController controller(c.transport, kRegisters, c.plan);
    std::vector<std::string> arguments = {"--tag",     "a:6:500",
                                          "--tag",     "b:6:501",
                                          "--tag",     "c:6:502",
                                          "--timeout", std::to_string(kTimeout.count()),
                                          "--cycles",  std::to_string(kCycles),
                                          "--json"};
    const std::vector<std::string> link = controller.linkOptions();
    arguments.insert(arguments.end(), link.begin(), link.end());
    const HostResult result = runHost(arguments, seconds(30));
    controller.stop();

    ASSERT_EQ(result.exitStatus, 0) << result.out << result.err;
    const std::vector<QJsonObject> cycles = result.eventsOf("cycle");
    ASSERT_EQ(cycles.size(), static_cast<std::size_t>(kCycles)) << result.out;
    for (const QJsonObject &cycle : cycles)
        EXPECT_EQ(cycle.value(QLatin1String("values")).toObject(), kValues) << result.out;

    const QJsonObject summary = result.summary();
    EXPECT_EQ(number(summary, "framesSent"), controller.requests());
    EXPECT_EQ(controller.malformed(), 0);
    EXPECT_EQ(number(summary, "givenUpTotal"), 0);
    EXPECT_EQ(number(summary, "retries"), c.retries) << result.out;
    const int dropped = number(summary, "lateBytesDropped");
    if (c.droppedBytes >= 0)
        EXPECT_EQ(dropped, c.droppedBytes) << result.out;
    else
        EXPECT_TRUE(dropped > 0 && dropped < 9) << dropped;
}

INSTANTIATE_TEST_SUITE_P(Peers, ReplyFraming, ::testing::ValuesIn(kFramingCases), CaseName());
} // namespace
