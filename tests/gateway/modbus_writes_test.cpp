// SPDX-License-Identifier: MIT
// Writes through Modbus while others wait: several clients at once, a write superseded by a
// later one to the same register, and reads served while a write waits for the controller.

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "gateway/gateway_process.h"
#include "gateway/modbus_client.h"

namespace {
using std::chrono::milliseconds;
using std::chrono::seconds;

// Each reply comes 300 ms late. The first write is the head of the driver's write list; the
// second waits behind it; the third, to the same register, takes the second's place: the second is answered with
// exception 11 (superseded), the first and third normally, and the controller keeps the
// third value. A read from a fourth client is answered meanwhile, from the cache.
TEST(ModbusWrites, ALaterWriteSupersedesAWaitingOne)
{
    SimProgram sim = startSimOnTcp({"--delay", "300"}, "127.0.0.1:0");
    GatewayProcess gateway = startGateway(
        tcpLink(sim.address) +
        "[driver]\ntimeout_ms = 2000\nwrite_timeout_ms = 20000\n[modbus]\nport = 0\n"
        "[[tag]]\nname = \"speed\"\ntype = 6\naddress = 500\nwritable = true\nmodbus = 0\n");
    ASSERT_NE(gateway.modbusPort, 0);
    ModbusClient reader(gateway.modbusPort);
    ASSERT_TRUE(reader.waitForGood(true, 0, 2, seconds(20)));

    auto writeAfter = [&](milliseconds pause, std::uint16_t value) {
        return std::async(std::launch::async, [&gateway, pause, value] {
            std::this_thread::sleep_for(pause);
            ModbusClient client(gateway.modbusPort, seconds(30));
            return client.writeRegisters(0, {0, value});
        });
    };
    // All three come within a reply's delay: the first is the head of the write list (in
    // flight or next) until its reply, 300 ms after it is sent.
    std::future<int> first = writeAfter(milliseconds(0), 1);
    std::future<int> second = writeAfter(milliseconds(60), 2);
    std::future<int> third = writeAfter(milliseconds(120), 3);
    std::this_thread::sleep_for(milliseconds(180));
    const auto readAt = std::chrono::steady_clock::now();
    EXPECT_EQ(reader.readHolding(0, 2).exception, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - readAt, milliseconds(200));

    EXPECT_EQ(first.get(), 0);
    EXPECT_EQ(second.get(), 11);
    EXPECT_EQ(third.get(), 0);
    ASSERT_EQ(gateway.stop(), 0);
    const auto values = readOnController(sim.address, "delimited", {"6:500"});
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0], std::vector<long long>{3});
}
} // namespace
