// SPDX-License-Identifier: MIT
// jetter-host on a serial line as plants wire it, with jetter-sim on a pseudo-terminal as the
// device: RTS/CTS flow control polls the line, and the kernel's RS-485 mode, which a
// pseudo-terminal does not have, is refused at the start with the device's own error, exit
// status 2 and not a frame sent.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "host_program.h"

namespace {
TEST(SerialLine, RtsCtsFlowControlPollsTheLine)
{
    SimProgram sim = startSimOnPty({});
    ASSERT_FALSE(sim.address.empty());
    const HostResult result = runHost({"--serial", sim.address, "--flow", "rtscts", "--tag",
                                       "a:6:1", "-w", "a=77", "--once", "--json"});
    ASSERT_EQ(result.exitStatus, 0) << result.err;
    const std::vector<QJsonObject> start = result.eventsOf("start");
    ASSERT_EQ(start.size(), 1U);
    EXPECT_TRUE(textAt(start.front(), "link").endsWith(QLatin1String(", RTS/CTS flow control")))
        << textAt(start.front(), "link").toStdString();
    EXPECT_EQ(number(result.lastCycleValues(), "a"), 77);
}

TEST(SerialLine, ADeviceWithoutRs485ModeIsRefusedAtTheStart)
{
    SimProgram sim = startSimOnPty({"--control", "127.0.0.1:0"});
    ASSERT_FALSE(sim.address.empty());
    const HostResult result = runHost({"--serial", sim.address, "--rs485", "--rs485-delays", "2,3",
                                       "--tag", "a:6:1", "-w", "a=77", "--once"});
    EXPECT_EQ(result.exitStatus, 2);
    // The device's own error, after the line as it was asked for.
    const std::string expected = "jetter-host: serial " + sim.address +
                                 " 9600 8N1, RS-485 (RTS on while sending; 2 ms before, 3 ms "
                                 "after): cannot set up " +
                                 sim.address +
                                 ": RS-485 mode (TIOCSRS485): " + std::strerror(ENOTTY) + "\n";
    EXPECT_EQ(result.err, expected);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(simCommand(sim.control, "counters").find("requests 0"), std::string::npos)
        << "not a frame sent";
}
} // namespace
