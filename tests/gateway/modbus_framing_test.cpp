// SPDX-License-Identifier: MIT
// Requests framed by their MBAP header, end to end against jetter-sim: a write hidden in the
// rest of a request never reaches the controller, and a header the framing refuses or a
// function code with the exception bit closes the connection, logged once a client.

#include <gtest/gtest.h>

#include <thread>

#include "gateway/gateway_process.h"
#include "gateway/raw_modbus_socket.h"

namespace {
using std::chrono::milliseconds;
using std::chrono::seconds;

const char *const kSimFraming = "length-prefixed";

// holding 20: setpoint, holding 22: marker, both one 16-bit register.
std::string framingConfig(const std::string &sim)
{
    return tcpLink(sim) +
           "[driver]\nframing = \"length-prefixed\"\ninterval_ms = 20\n[modbus]\nport = 0\n"
           "[[tag]]\nname = \"setpoint\"\ntype = 3\naddress = 100\nwritable = true\n"
           "modbus = { address = 20, registers = 1 }\n"
           "[[tag]]\nname = \"marker\"\ntype = 3\naddress = 101\nwritable = true\n"
           "modbus = { address = 22, registers = 1 }\n";
}

Bytes joined(Bytes first, const Bytes &second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The register's value read through the gateway, or -1 (an exception or no reply).
int readRegister(RawModbusSocket &client, int address)
{
    if (!client.send(modbusRequest(readPdu(0x03, address, 1), 9)))
        return -1;
    const std::optional<Bytes> reply = client.reply(seconds(5));
    if (!reply || reply->size() != 11 || (*reply)[7] != 0x03)
        return -1;
    return (*reply)[9] << 8 | (*reply)[10];
}

class ModbusFraming : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim_ = startSimOnTcp({"--framing", kSimFraming}, "127.0.0.1:0");
        ASSERT_FALSE(sim_.address.empty());
        const HostResult preset = runHost(
            {"--tcp", sim_.address, "--framing", kSimFraming, "-w", "3:100=1234", "-w", "3:101=0"});
        ASSERT_EQ(preset.exitStatus, 0) << preset.err;
        gateway_ = startGateway(framingConfig(sim_.address));
        ASSERT_NE(gateway_.modbusPort, 0);
        RawModbusSocket client(gateway_.modbusPort);
        const auto until = std::chrono::steady_clock::now() + seconds(10);
        while (readRegister(client, 22) != 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(milliseconds(20));
        ASSERT_EQ(readRegister(client, 20), 1234);
    }

    SimProgram sim_;
    GatewayProcess gateway_;
};

// Function code 0x2B, its MBAP length covering 12 more bytes that form "write single register
// 20 = 77": exception 1 for the whole request, and register 20 keeps its value.
TEST_F(ModbusFraming, AWriteSmuggledInARequestNeverReachesTheController)
{
    RawModbusSocket client(gateway_.modbusPort);
    const Bytes smuggled = modbusRequest({0x06, 0x00, 0x14, 0x00, 0x4D}, 2);
    ASSERT_EQ(smuggled.size(), 12u);
    ASSERT_TRUE(client.send(modbusRequest(joined({0x2B}, smuggled), 1)));
    const std::optional<Bytes> refused = client.reply(seconds(5));
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, (Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x01, 0xAB, 0x01}));

    // The connection still serves: a write of the marker, then a read after the next cycle.
    ASSERT_TRUE(client.send(modbusRequest({0x06, 0x00, 0x16, 0x00, 0x05}, 3)));
    const std::optional<Bytes> written = client.reply(seconds(5));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written,
              (Bytes{0x00, 0x03, 0x00, 0x00, 0x00, 0x06, 0x01, 0x06, 0x00, 0x16, 0x00, 0x05}));
    const auto until = std::chrono::steady_clock::now() + seconds(10);
    while (readRegister(client, 22) != 5 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(milliseconds(20));
    ASSERT_EQ(readRegister(client, 22), 5);
    EXPECT_EQ(readRegister(client, 20), 1234);

    ASSERT_EQ(gateway_.stop(), 0) << gateway_.process->errors();
    const auto values = readOnController(sim_.address, kSimFraming, {"3:100", "3:101"});
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], std::vector<long long>{1234});
    EXPECT_EQ(values[1], std::vector<long long>{5});
}

// Each on a connection of its own: a read behind a header the framing refuses is never
// answered, the connection is closed, and the log says so once for each.
TEST_F(ModbusFraming, ABadHeaderOrTheExceptionBitClosesTheConnection)
{
    const Bytes read = readPdu(0x03, 20, 1);
    auto header = [&](std::uint16_t protocol, std::uint16_t length) {
        return joined({0x00, 0x01, static_cast<std::uint8_t>(protocol >> 8),
                       static_cast<std::uint8_t>(protocol), static_cast<std::uint8_t>(length >> 8),
                       static_cast<std::uint8_t>(length), 0x01},
                      read);
    };
    struct Closing {
        const char *what;
        Bytes bytes;
        const char *logged;
    };
    const std::vector<Closing> closing = {
        {"protocol identifier 5", header(5, 6), "closed: protocol identifier 5, not 0"},
        {"MBAP length 0", header(0, 0), "closed: MBAP length 0, outside 2 to 254"},
        {"MBAP length 1", header(0, 1), "closed: MBAP length 1, outside 2 to 254"},
        {"MBAP length 255", header(0, 255), "closed: MBAP length 255, outside 2 to 254"},
        {"MBAP length 65535", header(0, 65535), "closed: MBAP length 65535, outside 2 to 254"},
        {"function code 0x83", modbusRequest({0x83, 0x00, 0x14, 0x00, 0x01}),
         "closed: function code 0x83 (the exception bit set)"},
        {"function code 0x80", modbusRequest({0x80}),
         "closed: function code 0x80 (the exception bit set)"},
    };
    for (const Closing &c : closing) {
        RawModbusSocket client(gateway_.modbusPort);
        ASSERT_TRUE(client.send(c.bytes)) << c.what;
        EXPECT_FALSE(client.reply(seconds(5))) << c.what;
        EXPECT_TRUE(client.closedWithin(seconds(1))) << c.what;
    }
    // MBAP length 3 takes two bytes of the read as its PDU: a request too short for its
    // function code, exception 3; never a read of register 20.
    RawModbusSocket shortened(gateway_.modbusPort);
    ASSERT_TRUE(shortened.send(header(0, 3)));
    const std::optional<Bytes> reply = shortened.reply(seconds(5));
    ASSERT_TRUE(reply);
    EXPECT_EQ(*reply, (Bytes{0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x01, 0x83, 0x03}));

    ASSERT_EQ(gateway_.stop(), 0);
    const std::string &log = gateway_.process->errors();
    for (const Closing &c : closing) {
        const std::size_t first = log.find(c.logged);
        EXPECT_NE(first, std::string::npos) << c.what << "\n" << log;
        EXPECT_EQ(log.find(c.logged, first + 1), std::string::npos) << c.what << "\n" << log;
        const std::size_t line = log.rfind('\n', first);
        EXPECT_EQ(log.compare(line == std::string::npos ? 0 : line + 1, 17, "warning: modbus: "), 0)
            << log;
    }
}
} // namespace
