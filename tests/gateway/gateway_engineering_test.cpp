// SPDX-License-Identifier: MIT
// Engineering values through jetter-gateway, jetter-sim and a broker of the test's own: a
// scaled tag published in its unit with its raw value beside it, a set in engineering units
// from mosquitto_pub, a bit set with ON, bits published as booleans.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gateway/gateway_process.h"
#include "mqtt_lines.h"

namespace {
using nlohmann::json;

const std::string kScaledTags =
    "[[tag]]\nname = \"pressure\"\ntype = 3\naddress = 100\nwritable = true\n"
    "scale = 0.1\nunit = \"bar\"\ndescription = \"Line pressure\"\n"
    "[[tag]]\nname = \"pump\"\ntype = 1\naddress = 101\nwritable = true\n"
    "[[tag]]\nname = \"temp\"\ntype = 6\naddress = 500\nscale = 0.5\noffset = -40\n"
    "decimals = 1\nunit = \"°C\"\n";

// The sets go in as the plant writes them and come back, converted, from the controller.
TEST(GatewayEngineering, ScaledSetsAndBitWordsReachTheControllerAndComeBackInTheirUnits)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    SimProgram sim = startSimOnTcp({}, "127.0.0.1:0");
    GatewayProcess gateway =
        startGateway(tcpLink(sim.address) + "[driver]\ninterval_ms = 20\n" +
                         mqttTable(broker, "eng") + "bits = \"bool\"\n" + kScaledTags,
                     false);
    auto sub = subscribe(broker, "eng/#");
    auto pressureSub = subscribe(broker, "eng/pressure");
    auto pumpSub = subscribe(broker, "eng/pump");
    const json first = nextPayload(*sub, "eng/temp", isGood);
    ASSERT_TRUE(first.is_object()) << gateway.process->errors();
    // Raw 0 of temp: 0 x 0.5 - 40.
    EXPECT_EQ(first["value"], -40);
    EXPECT_EQ(first["raw"], 0);
    EXPECT_EQ(textOf(first, "unit"), "°C");

    struct Set {
        const char *tag, *message, *result;
    };
    for (const Set &set : {Set{"pressure", "12.5", "done"}, Set{"pump", "ON", "done"},
                           Set{"pressure", "\"6553.6\"", "refused"},
                           Set{"pump", "maybe", "refused"}, Set{"pressure", "-0.05", "refused"}}) {
        const std::string topic = std::string("eng/") + set.tag + "/set";
        EXPECT_EQ(publish(broker, topic, set.message).exitStatus, 0);
        const json result = nextPayload(*sub, topic + "/result", [](const json &) { return true; });
        EXPECT_EQ(textOf(result, "result"), set.result)
            << set.tag << " " << set.message << " " << result.dump();
    }
    const json pressure = nextPayload(*pressureSub, "eng/pressure", [](const json &payload) {
        return isGood(payload) && payload["raw"] == 125;
    });
    ASSERT_TRUE(pressure.is_object()) << gateway.process->errors();
    EXPECT_EQ(pressure["value"], 12.5);
    EXPECT_EQ(textOf(pressure, "unit"), "bar");
    const json pump = nextPayload(*pumpSub, "eng/pump", [](const json &payload) {
        return isGood(payload) && payload["value"] == true;
    });
    EXPECT_TRUE(pump.is_object()) << gateway.process->errors();
    // A bit's payload carries no unit or raw value: there is nothing to convert.
    EXPECT_FALSE(pump.contains("raw"));

    ASSERT_EQ(gateway.stop(), 0);
    const auto values = readOnController(sim.address, "delimited", {"3:100", "1:101"});
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], std::vector<long long>{125});
    EXPECT_EQ(values[1], std::vector<long long>{1});
}

// Bits as numbers (the default) accept the same words and publish 0 and 1 as before.
TEST(GatewayEngineering, BitsStayNumbersByDefaultAndTakeOffAndFalse)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    SimProgram sim = startSimOnTcp({}, "127.0.0.1:0");
    GatewayProcess gateway = startGateway(
        tcpLink(sim.address) + "[driver]\ninterval_ms = 20\n" + mqttTable(broker, "eng") +
            "[[tag]]\nname = \"pump\"\ntype = 1\naddress = 101\nwritable = true\n",
        false);
    auto sub = subscribe(broker, "eng/pump/set/result");
    auto pumpSub = subscribe(broker, "eng/pump");
    ASSERT_TRUE(nextPayload(*pumpSub, "eng/pump", isGood).is_object()) << gateway.process->errors();
    for (const char *word : {"true", "\"On\"", "off", "1", "FALSE"}) {
        EXPECT_EQ(publish(broker, "eng/pump/set", word).exitStatus, 0);
        const json result =
            nextPayload(*sub, "eng/pump/set/result", [](const json &) { return true; });
        EXPECT_EQ(textOf(result, "result"), "done") << word << " " << result.dump();
    }
    const json pump = nextPayload(*pumpSub, "eng/pump", [](const json &payload) {
        return isGood(payload) && payload["value"] == 0;
    });
    ASSERT_TRUE(pump.is_object());
    EXPECT_TRUE(pump["value"].is_number_integer()) << pump.dump();
    EXPECT_EQ(pump.size(), 3u) << pump.dump(); // value, quality, time: as before
    EXPECT_EQ(gateway.stop(), 0);
}
} // namespace
