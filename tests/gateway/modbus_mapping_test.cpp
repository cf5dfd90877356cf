// SPDX-License-Identifier: MIT
// The Modbus mapping table end to end: values put on jetter-sim beforehand read through the
// gateway in every table, word order and element count; writes through the gateway read back
// on the controller; and the exceptions for addresses no tag maps, read-only mappings and
// writes of part of a value.

#include <gtest/gtest.h>

#include <thread>

#include "gateway/gateway_process.h"
#include "gateway/modbus_client.h"

namespace {
using std::chrono::seconds;

const char *const kFraming = "length-prefixed";

std::string mappingConfig(const std::string &sim)
{
    return tcpLink(sim) +
           "[driver]\nframing = \"length-prefixed\"\ninterval_ms = 20\n"
           "[modbus]\nport = 0\n"
           // holding 0-3: two 32-bit values, most significant word first (the default)
           "[[tag]]\nname = \"pair\"\ntype = 6\naddress = 500\ncount = 2\nwritable = true\n"
           "modbus = 0\n"
           // holding 10-11: least significant word first
           "[[tag]]\nname = \"swapped\"\ntype = 7\naddress = 10\nwritable = true\n"
           "modbus = { address = 10, word_order = \"low-first\" }\n"
           // holding 20-21: type 3 as one 16-bit register an element
           "[[tag]]\nname = \"short\"\ntype = 3\naddress = 100\ncount = 2\nwritable = true\n"
           "modbus = { address = 20, registers = 1 }\n"
           // input 0-1: a 24-bit value of type 4 in two registers
           "[[tag]]\nname = \"wide\"\ntype = 4\naddress = 7\nmodbus = 0\n"
           // input 30-31: read-only 32-bit
           "[[tag]]\nname = \"fixed\"\ntype = 6\naddress = 600\nmodbus = 30\n"
           // coils 0-2 and discrete input 0
           "[[tag]]\nname = \"lamps\"\ntype = 2\naddress = 5\ncount = 3\nwritable = true\n"
           "modbus = 0\n"
           "[[tag]]\nname = \"switch\"\ntype = 2\naddress = 20\nmodbus = 0\n";
}

class ModbusMapping : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_ = startSimOnTcp({"--framing", kFraming}, "127.0.0.1:0");
        ASSERT_FALSE(sim_.address.empty());
        const HostResult preset =
            runHost({"--tcp", sim_.address, "--framing", kFraming, "-w", "6:500=0x12345678",
                     "-w", "6:501=-2", "-w", "7:10=0x00010002", "-w", "3:100=7,65535", "-w",
                     "4:7=70000", "-w", "6:600=-5", "-w", "2:5=1,0,1", "-w", "2:20=1"});
        ASSERT_EQ(preset.exitStatus, 0) << preset.err;
        gateway_ = startGateway(mappingConfig(sim_.address));
        ASSERT_NE(gateway_.modbusPort, 0);
        client_ = std::make_unique<ModbusClient>(gateway_.modbusPort);
        ASSERT_TRUE(client_->connected());
        // Until the first cycle has read every tag: the last one in the list is switch.
        const auto until = std::chrono::steady_clock::now() + seconds(10);
        while (client_->readDiscrete(0, 1).exception != 0 &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(client_->waitForGood(true, 0, 4, seconds(10)));
    }

    SimProgram sim_;
    GatewayProcess gateway_;
    std::unique_ptr<ModbusClient> client_;
};

using Registers = std::vector<std::uint16_t>;

TEST_F(ModbusMapping, ReadsEveryTableInItsWordOrder)
{
    struct Read {
        const char *what;
        ModbusReply reply;
        Registers expected;
    };
    const std::vector<Read> reads = {
        {"pair", client_->readHolding(0, 4), {0x1234, 0x5678, 0xFFFF, 0xFFFE}},
        {"second half of pair", client_->readHolding(3, 1), {0xFFFE}},
        {"swapped", client_->readHolding(10, 2), {0x0002, 0x0001}},
        {"short", client_->readHolding(20, 2), {7, 65535}},
        {"wide", client_->readInput(0, 2), {0x0001, 0x1170}},
        {"fixed", client_->readInput(30, 2), {0xFFFF, 0xFFFB}},
        {"lamps", client_->readCoils(0, 3), {1, 0, 1}},
        {"switch", client_->readDiscrete(0, 1), {1}},
    };
    for (const Read &read : reads) {
        EXPECT_EQ(read.reply.exception, 0) << read.what;
        EXPECT_EQ(read.reply.values, read.expected) << read.what;
    }
}

TEST_F(ModbusMapping, ExceptionsForUnmappedReadOnlyAndPartialAccess)
{
    struct Case {
        const char *what;
        int exception;
        int expected;
    };
    const std::vector<Case> cases = {
        {"read of an address no tag maps", client_->readHolding(4, 1).exception, 2},
        {"read across a gap", client_->readHolding(2, 10).exception, 2},
        {"read of an input register as holding", client_->readHolding(30, 2).exception, 2},
        {"write to a read-only mapping", client_->writeRegisters(30, {0, 1}), 2},
        {"write to a read-only bit", client_->writeCoil(5, true), 2},
        {"one register of a 32-bit value", client_->writeRegister(0, 1), 3},
        {"from the second half of a value", client_->writeRegisters(1, {1, 2}), 3},
        {"a value and half the next", client_->writeRegisters(0, {1, 2, 3}), 3},
        {"a function code the gateway does not serve", client_->raw(0x07, {}), 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.exception, c.expected) << c.what;
    // Nothing of the refused writes reached the controller.
    EXPECT_EQ(client_->readHolding(0, 4).values, (Registers{0x1234, 0x5678, 0xFFFF, 0xFFFE}));
}

// Writes are answered once the controller has them; the controller holds them in the word
// order of each mapping, and the gateway then reads them back.
TEST_F(ModbusMapping, WritesReachTheController)
{
    EXPECT_EQ(client_->writeRegisters(0, {0xCAFE, 0xBABE, 0x0000, 0x002A}), 0);
    EXPECT_EQ(client_->writeRegisters(10, {0x0004, 0x0003}), 0);
    EXPECT_EQ(client_->writeRegister(21, 40000), 0);
    EXPECT_EQ(client_->writeCoil(1, true), 0);
    EXPECT_EQ(client_->writeCoils(0, {0, 1, 0}), 0);
    // The second element of pair alone.
    EXPECT_EQ(client_->writeRegisters(2, {0x0000, 0x002B}), 0);

    const auto until = std::chrono::steady_clock::now() + seconds(10);
    while ((client_->readHolding(2, 2).values != Registers{0x0000, 0x002B} ||
            client_->readCoils(0, 3).values != Registers{0, 1, 0}) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(client_->readHolding(0, 4).values, (Registers{0xCAFE, 0xBABE, 0x0000, 0x002B}));
    EXPECT_EQ(client_->readCoils(0, 3).values, (Registers{0, 1, 0}));

    ASSERT_EQ(gateway_.stop(), 0) << gateway_.process->errors();
    const auto values =
        readOnController(sim_.address, kFraming, {"6:500:2", "7:10", "3:100:2", "2:5:3"});
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0], (std::vector<long long>{static_cast<std::int32_t>(0xCAFEBABE), 43}));
    EXPECT_EQ(values[1], std::vector<long long>{0x00030004});
    EXPECT_EQ(values[2], (std::vector<long long>{7, 40000}));
    EXPECT_EQ(values[3], (std::vector<long long>{0, 1, 0}));
}
} // namespace
