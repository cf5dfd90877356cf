// SPDX-License-Identifier: MIT
// mbpoll, as an integrator would call it against the gateway (the README's commands): reads
// and writes of holding registers and coils through the gateway against jetter-sim, the
// delimited wire, types 3 and 6 and bits.

#include <gtest/gtest.h>

#include <thread>

#include "gateway/gateway_process.h"

namespace {
using std::chrono::seconds;

HostResult mbpoll(int port, const std::vector<std::string> &arguments)
{
    std::vector<std::string> all = {"-m", "tcp", "-0", "-1", "-p", std::to_string(port), "-o",
                                    "5"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.insert(all.begin() + 6, "127.0.0.1");
    return runProgram(JETTER_MBPOLL, all);
}

// mbpoll's lines "[ADDRESS]: \tVALUE".
std::vector<long> polled(const std::string &out)
{
    std::vector<long> values;
    std::size_t at = 0;
    while ((at = out.find("]: \t", at)) != std::string::npos) {
        at += 4;
        values.push_back(std::stol(out.substr(at)));
    }
    return values;
}

TEST(Mbpoll, ReadsAndWritesHoldingRegistersAndCoils)
{
    SimProgram sim = startSimOnTcp({}, "127.0.0.1:0");
    GatewayProcess gateway = startGateway(
        tcpLink(sim.address) + "[driver]\ninterval_ms = 20\n[modbus]\nport = 0\n"
        "[[tag]]\nname = \"setpoints\"\ntype = 3\naddress = 100\ncount = 3\nwritable = true\n"
        "modbus = { address = 100, registers = 1 }\n"
        "[[tag]]\nname = \"speed\"\ntype = 6\naddress = 500\nwritable = true\nmodbus = 200\n"
        // The delimited wire reads one bit a request: a tag a bit, side by side as coils.
        "[[tag]]\nname = \"lamp1\"\ntype = 1\naddress = 101\nwritable = true\nmodbus = 0\n"
        "[[tag]]\nname = \"lamp2\"\ntype = 1\naddress = 102\nwritable = true\nmodbus = 1\n"
        "[[tag]]\nname = \"lamp3\"\ntype = 2\naddress = 7\nwritable = true\nmodbus = 2\n");
    ASSERT_NE(gateway.modbusPort, 0);
    const int port = gateway.modbusPort;

    // A write is answered once the controller has it.
    HostResult result = mbpoll(port, {"-t", "4", "-r", "100", "--", "1200", "65535", "3"});
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    result = mbpoll(port, {"-t", "4", "-r", "200", "--", "1", "34464"}); // 100000
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    result = mbpoll(port, {"-t", "0", "-r", "1", "--", "1", "1"});
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;

    // Read back through the gateway once a cycle has read them all.
    std::vector<long> setpoints, speed, lamps;
    const auto until = std::chrono::steady_clock::now() + seconds(10);
    do {
        setpoints = polled(mbpoll(port, {"-t", "4", "-r", "100", "-c", "3"}).out);
        speed = polled(mbpoll(port, {"-t", "4", "-r", "200", "-c", "2"}).out);
        lamps = polled(mbpoll(port, {"-t", "0", "-r", "0", "-c", "3"}).out);
    } while ((setpoints != std::vector<long>{1200, 65535, 3} || speed != std::vector<long>{1, 34464} ||
              lamps != std::vector<long>{0, 1, 1}) &&
             std::chrono::steady_clock::now() < until);
    EXPECT_EQ(setpoints, (std::vector<long>{1200, 65535, 3}));
    EXPECT_EQ(speed, (std::vector<long>{1, 34464}));
    EXPECT_EQ(lamps, (std::vector<long>{0, 1, 1}));

    // An address no tag maps: mbpoll reports the exception and fails.
    result = mbpoll(port, {"-t", "4", "-r", "103"});
    EXPECT_NE(result.exitStatus, 0);
    EXPECT_NE((result.out + result.err).find("Illegal data address"), std::string::npos)
        << result.out << result.err;

    ASSERT_EQ(gateway.stop(), 0);
    const auto onController = readOnController(sim.address, "delimited", {"3:100:3", "6:500", "1:101", "1:102", "2:7"});
    ASSERT_EQ(onController.size(), 5u);
    EXPECT_EQ(onController[0], (std::vector<long long>{1200, 65535, 3}));
    EXPECT_EQ(onController[1], std::vector<long long>{100000});
    EXPECT_EQ(onController[2], std::vector<long long>{0});
    EXPECT_EQ(onController[3], std::vector<long long>{1});
    EXPECT_EQ(onController[4], std::vector<long long>{1});
}
} // namespace
