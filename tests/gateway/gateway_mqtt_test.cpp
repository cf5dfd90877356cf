// SPDX-License-Identifier: MIT
// jetter-gateway with a mosquitto broker the test starts on loopback and the broker's own
// clients: a live counter's changes at mosquitto_sub, a set topic from mosquitto_pub that
// changes the controller's register, a broker killed and started again, and a controller
// that goes away.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <csignal>
#include <thread>

#include "gateway/gateway_process.h"
#include "mqtt_lines.h"

namespace {
using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::seconds;

const std::string kCounter = "[[tag]]\nname = \"counter\"\ntype = 6\naddress = 0\n";

// The live counter goes up with every read: the subscriber sees its values one by one, good,
// with the time of the read; status is online.
TEST(GatewayMqtt, ASubscriberSeesTheLiveCounterChange)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    SimProgram sim = startSimOnTcp({"--live"}, "127.0.0.1:0");
    auto sub = subscribe(broker, "line/#");
    GatewayProcess gateway = startGateway(tcpLink(sim.address) + "[driver]\ninterval_ms = 50\n" +
                                              mqttTable(broker, "line") + kCounter,
                                          false);
    EXPECT_EQ(sub->readLineStartingWith("line/status ", seconds(15)).value_or(""),
              "line/status online");
    const json first = nextPayload(*sub, "line/counter", isGood);
    const json second = nextPayload(*sub, "line/counter", isGood);
    ASSERT_TRUE(first.is_object() && second.is_object()) << gateway.process->errors();
    EXPECT_GT(second["value"].get<long>(), first["value"].get<long>());
    EXPECT_FALSE(textOf(second, "time").empty());
    EXPECT_EQ(gateway.stop(), 0);
    EXPECT_EQ(sub->readLineStartingWith("line/status ", seconds(10)).value_or(""),
              "line/status offline");
}

// A set message writes the controller's register; the result topic says done, and a value the
// wire cannot carry is refused with the reason.
TEST(GatewayMqtt, ASetTopicChangesTheControllersRegister)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    SimProgram sim = startSimOnTcp({}, "127.0.0.1:0");
    GatewayProcess gateway = startGateway(
        tcpLink(sim.address) + "[driver]\ninterval_ms = 20\n" + mqttTable(broker, "plant/l1") +
            "[[tag]]\nname = \"speed\"\ntype = 6\naddress = 500\nwritable = true\n"
            "[[tag]]\nname = \"levels\"\ntype = 3\naddress = 100\ncount = 3\nwritable = true\n"
            "[[tag]]\nname = \"fixed\"\ntype = 6\naddress = 600\n",
        false);
    auto sub = subscribe(broker, "plant/l1/#");
    ASSERT_TRUE(nextPayload(*sub, "plant/l1/speed", isGood).is_object())
        << gateway.process->errors();

    struct Set {
        const char *topic;
        const char *message;
        const char *result;
    };
    for (const Set &set :
         {Set{"speed", "1234", "done"}, Set{"levels", "[7, 8]", "done"},
          Set{"levels", "70000", "refused"}, Set{"levels", "[1, 2, 3, 4]", "refused"},
          Set{"fixed", "1", "refused"}, Set{"speed", "\"fast\"", "refused"}}) {
        const std::string topic = std::string("plant/l1/") + set.topic + "/set";
        EXPECT_EQ(publish(broker, topic, set.message).exitStatus, 0);
        const json result = nextPayload(*sub, topic + "/result", [](const json &) { return true; });
        EXPECT_EQ(textOf(result, "result"), set.result)
            << set.topic << " " << set.message << " " << result.dump();
        if (std::string(set.result) == "refused") {
            EXPECT_FALSE(textOf(result, "reason").empty()) << result.dump();
        }
    }
    // The change comes back through a read of the controller: a new subscriber gets it as
    // the retained value.
    auto late = subscribe(broker, "plant/l1/speed");
    const json speed = nextPayload(*late, "plant/l1/speed", [](const json &payload) {
        return isGood(payload) && payload["value"] == 1234;
    });
    EXPECT_TRUE(speed.is_object());

    ASSERT_EQ(gateway.stop(), 0);
    const auto values = readOnController(sim.address, "delimited", {"6:500", "3:100:3"});
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0], std::vector<long long>{1234});
    EXPECT_EQ(values[1], (std::vector<long long>{7, 8, 0}));
}

// The broker goes away and comes back empty: polling goes on meanwhile, and the gateway
// connects again and publishes its retained values and status anew.
TEST(GatewayMqtt, ABrokerKilledAndRestartedGetsTheRetainedStatesAgain)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    SimProgram sim = startSimOnTcp({"--live"}, "127.0.0.1:0");
    GatewayProcess gateway = startGateway(tcpLink(sim.address) + "[driver]\ninterval_ms = 50\n" +
                                              mqttTable(broker, "line") + kCounter,
                                          false);
    json before;
    {
        auto sub = subscribe(broker, "line/counter");
        before = nextPayload(*sub, "line/counter", isGood);
        ASSERT_TRUE(before.is_object()) << gateway.process->errors();
    }
    broker.kill();
    std::this_thread::sleep_for(milliseconds(1000));
    ASSERT_TRUE(broker.restart()) << broker.log();
    // A new subscriber on a broker with nothing retained: what it gets, the gateway published
    // after connecting again.
    auto sub = subscribe(broker, "line/#");
    EXPECT_EQ(sub->readLineStartingWith("line/status ", seconds(15)).value_or(""),
              "line/status online");
    const json after = nextPayload(*sub, "line/counter", isGood);
    ASSERT_TRUE(after.is_object()) << gateway.process->errors();
    // The counter counts reads: it went on while the broker was away.
    EXPECT_GT(after["value"].get<long>(), before["value"].get<long>() + 5);
    EXPECT_EQ(gateway.stop(), 0);
}

// The controller goes away: the value turns stale on MQTT.
TEST(GatewayMqtt, ADeadControllerMakesTheQualityNotGood)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    SimProgram sim = startSimOnTcp({}, "127.0.0.1:0");
    auto sub = subscribe(broker, "line/counter");
    GatewayProcess gateway = startGateway(tcpLink(sim.address) + "[driver]\ninterval_ms = 20\n" +
                                              mqttTable(broker, "line") + kCounter,
                                          false);
    ASSERT_TRUE(nextPayload(*sub, "line/counter", isGood).is_object()) << gateway.process->errors();
    sim.process->signal(SIGKILL);
    const json dead = nextPayload(*sub, "line/counter", [](const json &payload) {
        return payload.is_object() && !isGood(payload);
    });
    ASSERT_TRUE(dead.is_object());
    EXPECT_EQ(textOf(dead, "quality"), "stale");
    EXPECT_EQ(gateway.stop(), 0);
}
} // namespace
