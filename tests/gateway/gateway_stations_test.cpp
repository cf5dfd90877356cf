// SPDX-License-Identifier: MIT
// One length-prefixed line of three stations: jetter-sim --stations 1,2,3 behind one
// jetter-gateway, mbpoll picking the station by its unit identifier, a unit of no station, a
// station silenced through the simulator's control channel while the others serve, and the
// writes found in each station's own registers.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gateway/gateway_process.h"
#include "mqtt_lines.h"

namespace {
using std::chrono::seconds;

HostResult pollUnit(int port, int unit, const std::vector<std::string> &arguments)
{
    std::vector<std::string> all = {
        "-m",        "tcp", "-0", "-1", "-p", std::to_string(port), "-a", std::to_string(unit),
        "127.0.0.1", "-o",  "2"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return runProgram(JETTER_MBPOLL, all);
}

// The one value mbpoll printed ("[ADDRESS]: \tVALUE"), empty when it printed none.
std::string polledValue(const HostResult &result)
{
    const std::size_t at = result.out.find("]: \t");
    if (at == std::string::npos)
        return {};
    return result.out.substr(at + 4, result.out.find('\n', at) - at - 4);
}

// Polls until the unit's register reads `wanted`, within 10 s; the last value read.
std::string pollUntil(int port, int unit, const std::string &reference, const std::string &wanted)
{
    std::string value;
    const auto until = std::chrono::steady_clock::now() + seconds(10);
    do {
        value = polledValue(pollUnit(port, unit, {"-t", "4", "-r", reference}));
    } while (value != wanted && std::chrono::steady_clock::now() < until);
    return value;
}

// The same address, type and register on every station: each unit reaches its own.
std::string stationTags()
{
    std::string tags;
    for (const int station : {1, 2, 3}) {
        const std::string n = std::to_string(station);
        tags += "[[tag]]\nname = \"level" + n + "\"\ntype = 3\naddress = 100\nstation = " + n +
                "\nwritable = true\nmodbus = { address = 0, format = \"uint16\" }\n";
    }
    return tags;
}

TEST(GatewayStations, EachUnitReachesItsStationAndASilentOneAnswersOnlyForItself)
{
    SimProgram sim = startSimOnTcp(
        {"--framing", "length-prefixed", "--stations", "1,2,3", "--control", "127.0.0.1:0"},
        "127.0.0.1:0");
    for (const int station : {1, 2, 3})
        ASSERT_EQ(simCommand(sim.control, "set 3 100 " + std::to_string(station * 11) + " " +
                                              std::to_string(station)),
                  "ok");
    GatewayProcess gateway = startGateway(tcpLink(sim.address) +
                                          "[driver]\nframing = \"length-prefixed\"\n"
                                          "interval_ms = 20\ntimeout_ms = 100\nretry_limit = 0\n"
                                          "[modbus]\nport = 0\n" +
                                          stationTags());
    ASSERT_NE(gateway.modbusPort, 0) << gateway.process->errors();
    const int port = gateway.modbusPort;
    for (const int station : {1, 2, 3})
        EXPECT_EQ(pollUntil(port, station, "0", std::to_string(station * 11)),
                  std::to_string(station * 11))
            << "unit " << station;

    // A unit identifier that maps to no station.
    const HostResult nowhere = pollUnit(port, 9, {"-t", "4", "-r", "0"});
    EXPECT_NE(nowhere.exitStatus, 0);
    EXPECT_NE((nowhere.out + nowhere.err).find("Gateway path unavailable"), std::string::npos)
        << nowhere.out << nowhere.err;

    // A write through unit 2 lands in station 2's register, and only there.
    const HostResult written = pollUnit(port, 2, {"-t", "4", "-r", "0", "222"});
    EXPECT_EQ(written.exitStatus, 0) << written.out << written.err;
    EXPECT_EQ(simCommand(sim.control, "get 3 100 2"), "222");
    EXPECT_EQ(simCommand(sim.control, "get 3 100 1"), "11");
    EXPECT_EQ(simCommand(sim.control, "get 3 100 3"), "33");

    // Station 2 falls silent: its unit answers 0x0B, the others keep serving.
    ASSERT_EQ(simCommand(sim.control, "silent on 2"), "ok");
    std::string silentAnswer;
    const auto until = std::chrono::steady_clock::now() + seconds(10);
    do {
        const HostResult read = pollUnit(port, 2, {"-t", "4", "-r", "0"});
        silentAnswer = read.out + read.err;
    } while (silentAnswer.find("Target device failed to respond") == std::string::npos &&
             std::chrono::steady_clock::now() < until);
    EXPECT_NE(silentAnswer.find("Target device failed to respond"), std::string::npos)
        << silentAnswer;
    ASSERT_EQ(simCommand(sim.control, "set 3 100 12 1"), "ok");
    EXPECT_EQ(pollUntil(port, 1, "0", "12"), "12");
    EXPECT_EQ(pollUntil(port, 3, "0", "33"), "33");
    ASSERT_EQ(simCommand(sim.control, "silent off 2"), "ok");
    EXPECT_EQ(pollUntil(port, 2, "0", "222"), "222");
    EXPECT_EQ(gateway.stop(), 0);
}

// MQTT on a line of several stations: the topic stays PREFIX/NAME, the payload names the
// station, and each station's availability topic follows its own state.
TEST(GatewayStations, MqttPayloadsNameTheStationAndEachStationTopicItsState)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    SimProgram sim = startSimOnTcp(
        {"--framing", "length-prefixed", "--stations", "1,2", "--control", "127.0.0.1:0"},
        "127.0.0.1:0");
    ASSERT_EQ(simCommand(sim.control, "set 6 500 7 2"), "ok");
    auto sub = subscribe(broker, "st/two");
    auto stations = subscribe(broker, "st/station/2");
    GatewayProcess gateway = startGateway(
        tcpLink(sim.address) +
            "[driver]\nframing = \"length-prefixed\"\ninterval_ms = 20\ntimeout_ms = 100\n" +
            mqttTable(broker, "st") +
            "[[tag]]\nname = \"one\"\ntype = 6\naddress = 500\n"
            "[[tag]]\nname = \"two\"\ntype = 6\naddress = 500\nstation = 2\n",
        false);
    const nlohmann::json two = nextPayload(*sub, "st/two", isGood);
    ASSERT_TRUE(two.is_object()) << gateway.process->errors();
    EXPECT_EQ(two["value"], 7);
    EXPECT_EQ(two["station"], 2);
    EXPECT_EQ(stations->readLineStartingWith("st/station/2 up", seconds(10)).value_or(""),
              "st/station/2 up");
    ASSERT_EQ(simCommand(sim.control, "silent on 2"), "ok");
    EXPECT_EQ(stations->readLineStartingWith("st/station/2 silent", seconds(10)).value_or(""),
              "st/station/2 silent");
    const nlohmann::json stale = nextPayload(*sub, "st/two", [](const nlohmann::json &payload) {
        return textOf(payload, "quality") == "stale";
    });
    EXPECT_TRUE(stale.is_object());
    EXPECT_EQ(gateway.stop(), 0);
}
} // namespace
