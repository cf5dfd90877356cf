// SPDX-License-Identifier: MIT
// What a subscriber sees of the bridge: retained tag payloads and status, QoS 1, the stats
// not retained, every change in order, offline after stop().

#include "bridge_test_support.h"
#include "mosquitto_broker.h"
#include "mqtt_test_client.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

const std::string kPublishPrefix = "plant/line1";

std::string publishTopic(const std::string &level)
{
    return kPublishPrefix + "/" + level;
}

TEST(MqttPublish, FreshSubscriberSeesRetainedTagsAndOnlineButNoStats)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    BridgeLog log;
    MqttBridge bridge(testSettings(broker.port(), kPublishPrefix, log),
                      {{"temp", false}, {"level", true}, {"idle", false}}, nullptr);
    // Given before the start: kept and published once connected.
    bridge.publishTag("temp", {{"value", 1}, {"quality", "good"}});
    std::string error;
    ASSERT_TRUE(bridge.start(error)) << error;
    ASSERT_TRUE(eventually([&] { return bridge.connected(); })) << log.text();
    bridge.publishTag("level", {{"value", 2}});
    bridge.publishTag("temp", {{"value", 3}, {"quality", "good"}});

    // The last one published has reached the broker once a live subscriber sees it.
    MqttTestClient live(broker.port());
    ASSERT_TRUE(live.connected() && live.subscribe(kPublishPrefix + "/#"));
    ASSERT_TRUE(live.waitFor(publishTopic("temp"), R"({"quality":"good","value":3})"));
    bridge.publishStats({{"cycles", 7}});
    ASSERT_TRUE(live.waitFor(publishTopic("stats"), R"({"cycles":7})"));

    MqttTestClient fresh(broker.port());
    ASSERT_TRUE(fresh.connected() && fresh.subscribe(kPublishPrefix + "/#"));
    const auto temp = fresh.waitFor(publishTopic("temp"));
    const auto level = fresh.waitFor(publishTopic("level"));
    const auto status = fresh.waitFor(publishTopic("status"));
    ASSERT_TRUE(temp && level && status);
    EXPECT_EQ(temp->payload, R"({"quality":"good","value":3})");
    EXPECT_EQ(level->payload, R"({"value":2})");
    EXPECT_EQ(status->payload, "online");
    for (const auto &message : {*temp, *level, *status}) {
        EXPECT_TRUE(message.retained) << message.topic;
        EXPECT_EQ(message.qos, 1) << message.topic;
    }
    // A tag never given has no topic yet; the stats reached the live subscriber only.
    EXPECT_FALSE(fresh.take(publishTopic("idle"), std::chrono::milliseconds(0)));
    EXPECT_FALSE(fresh.take(publishTopic("stats"), std::chrono::milliseconds(0)));

    bridge.stop();
    EXPECT_FALSE(bridge.connected());
    MqttTestClient afterStop(broker.port());
    ASSERT_TRUE(afterStop.connected() && afterStop.subscribe(kPublishPrefix + "/#"));
    const auto finalStatus = afterStop.waitFor(publishTopic("status"));
    ASSERT_TRUE(finalStatus);
    EXPECT_EQ(finalStatus->payload, "offline");
    EXPECT_TRUE(finalStatus->retained);
    EXPECT_TRUE(afterStop.waitFor(publishTopic("temp"), R"({"quality":"good","value":3})"));
}

// The lead's scale test counts every change at a subscriber: none may be merged or reordered,
// whichever threads publish.
TEST(MqttPublish, EveryChangeFromManyThreadsArrivesInOrder)
{
    constexpr int kThreads = 4;
    constexpr int kChanges = 100;
    MosquittoBroker broker;
    ASSERT_TRUE(broker.running()) << broker.log();
    MqttTestClient live(broker.port());
    ASSERT_TRUE(live.connected() && live.subscribe(kPublishPrefix + "/+"));
    BridgeLog log;
    std::vector<MqttTag> tags;
    for (int t = 0; t < kThreads; ++t) {
        tags.push_back({"t" + std::to_string(t), false});
    }
    MqttBridge bridge(testSettings(broker.port(), kPublishPrefix, log), tags, nullptr);
    std::string error;
    ASSERT_TRUE(bridge.start(error)) << error;
    ASSERT_TRUE(eventually([&] { return bridge.connected(); })) << log.text();

    std::vector<std::thread> publishers;
    for (int t = 0; t < kThreads; ++t) {
        publishers.emplace_back([&bridge, t] {
            for (int change = 0; change < kChanges; ++change) {
                bridge.publishTag("t" + std::to_string(t), {{"value", change}});
            }
        });
    }
    for (std::thread &publisher : publishers) {
        publisher.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        for (int change = 0; change < kChanges; ++change) {
            const auto message = live.take(publishTopic("t" + std::to_string(t)));
            ASSERT_TRUE(message) << "tag t" << t << " change " << change;
            ASSERT_EQ(message->payload, nlohmann::json({{"value", change}}).dump());
        }
    }
}

} // namespace
