// SPDX-License-Identifier: MIT
// Broker and bridge going away: the bridge reconnects and publishes its state again, starts
// without a broker, and the broker tells the others offline when the bridge's process dies.

#include "bridge_test_support.h"
#include "common/child_process.h"
#include "mosquitto_broker.h"
#include "mqtt_test_client.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace std::chrono_literals;

const std::string kPrefix = "site/gw7";

std::string topic(const std::string &level)
{
    return kPrefix + "/" + level;
}

// The broker keeps nothing across its restart: what a fresh subscriber sees afterwards came
// from the bridge's reconnect.
TEST(MqttOutage, BridgeReconnectsAfterBrokerRestartAndPublishesItsStateAgain)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    BridgeLog log;
    std::mutex mutex;
    int writes = 0;
    MqttBridge bridge(testSettings(broker.port(), kPrefix, log), {{"a", true}, {"b", false}},
                      [&](const std::string &, const std::vector<std::int64_t> &, WriteDone done) {
                          {
                              std::lock_guard<std::mutex> lock(mutex);
                              ++writes;
                          }
                          done(WriteOutcome::Done, {});
                      });
    std::string error;
    ASSERT_TRUE(bridge.start(error)) << error;
    ASSERT_TRUE(eventually([&] { return bridge.connected(); })) << log.text();
    bridge.publishTag("a", {{"value", 1}});

    broker.kill();
    ASSERT_TRUE(eventually([&] { return !bridge.connected(); })) << log.text();
    // Given during the outage: the last of each is what comes back.
    bridge.publishTag("a", {{"value", 2}});
    bridge.publishTag("b", {{"value", 5}});
    bridge.publishTag("a", {{"value", 3}});
    ASSERT_TRUE(broker.restart()) << broker.log();
    ASSERT_TRUE(eventually([&] { return bridge.connected(); })) << log.text();

    MqttTestClient fresh(broker.port());
    ASSERT_TRUE(fresh.connected() && fresh.subscribe(kPrefix + "/#"));
    EXPECT_TRUE(fresh.waitFor(topic("status"), "online"));
    const auto a = fresh.take(topic("a"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->payload, R"({"value":3})");
    EXPECT_TRUE(fresh.waitFor(topic("b"), R"({"value":5})"));
    // Subscribed again: writes still come through.
    fresh.publish(topic("a/set"), "4");
    const auto result = fresh.waitFor(topic("a/set/result"));
    ASSERT_TRUE(result) << log.text();
    EXPECT_EQ(result->payload, R"({"result":"done"})");
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(writes, 1);
}

TEST(MqttOutage, StartWithoutBrokerDoesNotWaitAndConnectsWhenItComes)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    broker.kill();
    BridgeLog log;
    MqttBridge bridge(testSettings(broker.port(), kPrefix, log), {{"a", false}}, nullptr);
    bridge.publishTag("a", {{"value", 1}});
    std::string error;
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(bridge.start(error)) << error;
    bridge.publishTag("a", {{"value", 2}});
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_FALSE(bridge.connected());
    ASSERT_TRUE(eventually([&] { return log.contains("cannot connect to 127.0.0.1:"); }))
        << log.text();

    ASSERT_TRUE(broker.restart()) << broker.log();
    ASSERT_TRUE(eventually([&] { return bridge.connected(); })) << log.text();
    MqttTestClient fresh(broker.port());
    ASSERT_TRUE(fresh.connected() && fresh.subscribe(kPrefix + "/#"));
    EXPECT_TRUE(fresh.waitFor(topic("a"), R"({"value":2})"));
    EXPECT_TRUE(fresh.waitFor(topic("status"), "online"));
}

// A gateway stopped during a long outage must not sit out the pause before the next attempt.
TEST(MqttOutage, StopDuringTheReconnectPauseReturnsAtOnce)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    broker.kill();
    BridgeLog log;
    MqttSettings settings = testSettings(broker.port(), kPrefix, log);
    settings.reconnectMinMs = settings.reconnectMaxMs = 60000;
    MqttBridge bridge(settings, {{"a", false}}, nullptr);
    std::string error;
    ASSERT_TRUE(bridge.start(error)) << error;
    ASSERT_TRUE(eventually([&] { return log.contains("cannot connect to"); })) << log.text();
    const auto before = std::chrono::steady_clock::now();
    bridge.stop();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
}

// SIGKILL: the socket closes without a disconnect packet, so the broker publishes the will.
TEST(MqttOutage, BrokerPublishesOfflineWhenTheBridgeProcessDies)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    MqttTestClient watcher(broker.port());
    ASSERT_TRUE(watcher.connected() && watcher.subscribe(topic("status")));
    ChildProcess child(JETTER_BRIDGE_CHILD, {std::to_string(broker.port()), kPrefix});
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.readLine(5s), "online") << child.errors();
    ASSERT_TRUE(watcher.waitFor(topic("status"), "online"));

    child.signal(SIGKILL);
    child.wait(5s);
    const auto status = watcher.waitFor(topic("status"), "offline");
    ASSERT_TRUE(status) << broker.log();
    MqttTestClient fresh(broker.port());
    ASSERT_TRUE(fresh.connected() && fresh.subscribe(kPrefix + "/#"));
    const auto kept = fresh.waitFor(topic("status"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->payload, "offline");
    EXPECT_TRUE(kept->retained);
    EXPECT_TRUE(fresh.waitFor(topic("x"), R"({"value":1})"));
}

} // namespace
