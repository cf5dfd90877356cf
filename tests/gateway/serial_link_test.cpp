// SPDX-License-Identifier: MIT
// jetter-gateway on a serial link with jetter-sim on a pseudo-terminal as the device: RTS/CTS
// flow control serves the line's values, and RS-485 mode, which a pseudo-terminal does not
// have, ends the start with the device's own error and exit status 2, before it serves (a
// device that is only missing is tried again instead).

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "gateway/gateway_process.h"
#include "gateway/modbus_client.h"

namespace {
std::string serialLink(const std::string &device, const std::string &keys)
{
    return "[link]\nkind = \"serial\"\ndevice = \"" + device + "\"\n" + keys +
           "[modbus]\nport = 0\n"
           "[[tag]]\nname = \"speed\"\ntype = 6\naddress = 500\nmodbus = 0\n";
}

TEST(GatewaySerialLink, ServesAPseudoTerminalWithRtsCtsFlowControl)
{
    SimProgram sim = startSimOnPty({"--control", "127.0.0.1:0"});
    ASSERT_FALSE(sim.address.empty());
    ASSERT_NE(simCommand(sim.control, "set 6 500 4321"), "");
    GatewayProcess gateway = startGateway(serialLink(sim.address, "flow = \"rtscts\"\n"));
    ASSERT_NE(gateway.modbusPort, 0);
    ModbusClient client(gateway.modbusPort);
    ASSERT_TRUE(client.waitForGood(false, 0, 2, std::chrono::seconds(10)));
    EXPECT_EQ(client.readInput(0, 2).values, (std::vector<std::uint16_t>{0, 4321}));
    EXPECT_EQ(gateway.stop(), 0);
    EXPECT_NE(gateway.process->errors().find(", RTS/CTS flow control"), std::string::npos)
        << gateway.process->errors();
}

TEST(GatewaySerialLink, ADeviceWithoutRs485ModeEndsTheStartWithExitStatus2)
{
    SimProgram sim = startSimOnPty({"--control", "127.0.0.1:0"});
    ASSERT_FALSE(sim.address.empty());
    const TemporaryFile config(
        serialLink(sim.address, "rs485 = { delay_before_ms = 1, delay_after_ms = 4 }\n"));
    const HostResult result = runProgram(JETTER_GATEWAY_PATH, {"--config", config.path()});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, "") << "it never served";
    EXPECT_NE(result.err.find("error: serial " + sim.address +
                              " 9600 8N1, RS-485 (RTS on while sending; 1 ms before, 4 ms "
                              "after): cannot set up " +
                              sim.address + ": RS-485 mode (TIOCSRS485): " + std::strerror(ENOTTY)),
              std::string::npos)
        << result.err;
    EXPECT_EQ(result.err.find("trying again"), std::string::npos) << result.err;
    EXPECT_NE(simCommand(sim.control, "counters").find("requests 0"), std::string::npos);
}
} // namespace
