// SPDX-License-Identifier: MIT
// A controller that does not answer, or goes away: Modbus clients get exception 11 (gateway
// target failed to respond), never a number the controller did not just give.

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "gateway/gateway_process.h"
#include "gateway/modbus_client.h"

namespace {
using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string kTags = "[[tag]]\nname = \"speed\"\ntype = 6\naddress = 500\nwritable = true\n"
                          "modbus = 0\n";

// Every request to station 1 goes unanswered: reads have never had a value, and a write is
// given up.
TEST(DeadController, ReadsAndWritesGetException11)
{
    SimProgram sim = startSimOnTcp({"--framing", "length-prefixed", "--dead-station", "1"},
                                   "127.0.0.1:0");
    GatewayProcess gateway = startGateway(
        tcpLink(sim.address) +
        "[driver]\nframing = \"length-prefixed\"\ntimeout_ms = 30\nretry_limit = 1\n"
        "[modbus]\nport = 0\n" + kTags);
    ASSERT_NE(gateway.modbusPort, 0);
    ModbusClient client(gateway.modbusPort);
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(client.readHolding(0, 2).exception, 11);
    EXPECT_EQ(client.writeRegisters(0, {0, 9}), 11);
    EXPECT_EQ(gateway.stop(), 0);
}

// The controller answered, then went away: the value it gave turns stale and is not served.
TEST(DeadController, AValueTurnsStaleWhenTheLinkIsLost)
{
    SimProgram sim = startSimOnTcp({}, "127.0.0.1:0");
    GatewayProcess gateway =
        startGateway(tcpLink(sim.address) + "[driver]\ninterval_ms = 20\n[modbus]\nport = 0\n" +
                     kTags);
    ASSERT_NE(gateway.modbusPort, 0);
    ModbusClient client(gateway.modbusPort);
    ASSERT_TRUE(client.waitForGood(true, 0, 2, seconds(10)));
    sim.process->signal(SIGKILL);
    const auto until = std::chrono::steady_clock::now() + seconds(10);
    int exception = 0;
    while (exception != 11 && std::chrono::steady_clock::now() < until) {
        exception = client.readHolding(0, 2).exception;
        std::this_thread::sleep_for(milliseconds(20));
    }
    EXPECT_EQ(exception, 11);
    EXPECT_EQ(gateway.stop(), 0);
}
} // namespace
