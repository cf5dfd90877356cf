// SPDX-License-Identifier: MIT
// mbpoll against jetter-gateway and jetter-sim: each register format of a scaled or raw tag
// written and read back, in both word orders and a swapped byte order, a read-only tag served
// in the holding table and refusing writes, and the values the controller holds after.

#include <gtest/gtest.h>

#include "gateway/gateway_process.h"

namespace {
using std::chrono::seconds;

HostResult pollGateway(int port, const std::vector<std::string> &arguments)
{
    std::vector<std::string> all = {"-m",        "tcp", "-0", "-1", "-p", std::to_string(port),
                                    "127.0.0.1", "-o",  "5"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runProgram(JETTER_MBPOLL, all);
}

// mbpoll's lines "[ADDRESS]: \tVALUE" as text.
std::vector<std::string> polledTexts(const std::string &out)
{
    std::vector<std::string> values;
    std::size_t at = 0;
    while ((at = out.find("]: \t", at)) != std::string::npos) {
        at += 4;
        values.push_back(out.substr(at, out.find('\n', at) - at));
    }
    return values;
}

const std::string kFormatTags =
    "[[tag]]\nname = \"a\"\ntype = 6\naddress = 500\nwritable = true\nscale = 0.5\n"
    "modbus = { address = 0, format = \"int16\", scaled = true }\n"
    "[[tag]]\nname = \"b\"\ntype = 6\naddress = 502\nwritable = true\n"
    "modbus = { address = 1, format = \"uint16\", byte_order = \"low-first\" }\n"
    "[[tag]]\nname = \"c\"\ntype = 6\naddress = 504\nwritable = true\n"
    "modbus = { address = 2, format = \"int32\", word_order = \"low-first\" }\n"
    "[[tag]]\nname = \"d\"\ntype = 6\naddress = 506\nwritable = true\nscale = 0.01\n"
    "modbus = { address = 4, format = \"uint32\", scaled = true }\n"
    "[[tag]]\nname = \"e\"\ntype = 6\naddress = 508\nwritable = true\nscale = 0.1\noffset = -40\n"
    "modbus = { address = 6, format = \"float32\" }\n"
    "[[tag]]\nname = \"f\"\ntype = 3\naddress = 100\nscale = 0.1\n"
    "modbus = { address = 20, format = \"float32\", table = \"holding\" }\n";

struct FormatWrite {
    const char *type; // mbpoll -t
    bool bigEndian;   // mbpoll -B: the high word first
    const char *address;
    std::vector<std::string> values;
    const char *readBack; // as mbpoll shows it
};

TEST(ModbusFormats, MbpollWritesAndReadsBackEachFormat)
{
    SimProgram sim = startSimOnTcp({}, "127.0.0.1:0");
    GatewayProcess gateway = startGateway(
        tcpLink(sim.address) + "[driver]\ninterval_ms = 20\n[modbus]\nport = 0\n" + kFormatTags);
    ASSERT_NE(gateway.modbusPort, 0) << gateway.process->errors();
    const int port = gateway.modbusPort;
    const FormatWrite writes[] = {
        {"4", false, "0", {"65529"}, "65529 (-7)"},  // int16 -7, scaled: raw -14
        {"4:hex", false, "1", {"0x1234"}, "0x1234"}, // uint16, bytes swapped: raw 0x3412
        {"4:int", false, "2", {"--", "-100000"}, "-100000"},
        {"4:int", true, "4", {"3000000"}, "3000000"}, // uint32 scaled: raw 300000000
        {"4:float", true, "6", {"12.5"}, "12.5"},     // float32: raw (12.5 + 40) / 0.1
    };
    for (const FormatWrite &write : writes) {
        std::vector<std::string> arguments = {"-t", write.type, "-r", write.address};
        if (write.bigEndian)
            arguments.push_back("-B");
        std::vector<std::string> withValues = arguments;
        withValues.insert(withValues.end(), write.values.begin(), write.values.end());
        const HostResult result = pollGateway(port, withValues);
        EXPECT_EQ(result.exitStatus, 0) << write.address << ": " << result.out << result.err;
        std::vector<std::string> back;
        const auto until = std::chrono::steady_clock::now() + seconds(10);
        do {
            back = polledTexts(pollGateway(port, arguments).out);
        } while ((back.empty() || back.front() != write.readBack) &&
                 std::chrono::steady_clock::now() < until);
        EXPECT_EQ(back, std::vector<std::string>{write.readBack}) << "address " << write.address;
    }
    // The read-only tag in the holding table: read as a float, a write refused, nothing sent.
    const HostResult refused = pollGateway(port, {"-t", "4:float", "-B", "-r", "20", "1.5"});
    EXPECT_NE(refused.exitStatus, 0);
    EXPECT_NE((refused.out + refused.err).find("Illegal data address"), std::string::npos)
        << refused.out << refused.err;
    EXPECT_EQ(polledTexts(pollGateway(port, {"-t", "4:float", "-B", "-r", "20"}).out),
              std::vector<std::string>{"0"});

    ASSERT_EQ(gateway.stop(), 0);
    const auto onController = readOnController(
        sim.address, "delimited", {"6:500", "6:502", "6:504", "6:506", "6:508", "3:100"});
    ASSERT_EQ(onController.size(), 6u);
    EXPECT_EQ(onController[0], std::vector<long long>{-14});
    EXPECT_EQ(onController[1], std::vector<long long>{0x3412});
    EXPECT_EQ(onController[2], std::vector<long long>{-100000});
    EXPECT_EQ(onController[3], std::vector<long long>{300000000});
    EXPECT_EQ(onController[4], std::vector<long long>{525});
    EXPECT_EQ(onController[5], std::vector<long long>{0});
}
} // namespace
