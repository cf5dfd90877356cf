// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MQTT_MQTT_BRIDGE_H
#define JETTER_GATEWAY_MQTT_MQTT_BRIDGE_H

// The gateway's MQTT side: one broker connection that publishes the tags and takes writes.
//
// | topic                    | direction | QoS | retained | payload                          |
// |--------------------------|-----------|-----|----------|----------------------------------|
// | PREFIX/status            | out       | 1   | yes      | online; offline on stop and as   |
// |                          |           |     |          | the last will                    |
// | PREFIX/NAME              | out       | 1   | yes      | the caller's JSON                |
// | PREFIX/link,             | out       | 1   | yes      | the caller's word                |
// | PREFIX/station/N         |           |     |          |                                  |
// | PREFIX/stats             | out       | 0   | no       | the caller's JSON                |
// | PREFIX/NAME/set          | in        | 1   | -        | a JSON integer or integer array, |
// |                          |           |     |          | or the tag's own SetReader's form |
// | PREFIX/NAME/set/result   | out       | 1   | no       | {"result":"done"},               |
// |                          |           |     |          | {"result":"refused","reason":..} |
//
// The bridge speaks MQTT 5. The retained tag and line payloads carry a message expiry
// (retainExpirySeconds), so that after a crash the broker drops them in time, and each goes out
// again at least every half expiry while connected, changed or not. The bridge's thread
// connects, reconnects after a pause that doubles from reconnectMinMs to reconnectMaxMs (back to
// the shortest after a connect the broker accepts) and, on every connect, publishes online and
// the last payload of every tag and line topic again. Nothing the caller calls waits for the
// broker.

#include "gateway/mqtt/mqtt_set_payload.h"
#include "gateway/mqtt/mqtt_settings.h"
#include "gateway/mqtt/mqtt_topic_names.h"
#include "gateway/tags/write_outcome.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class MqttBridge {
public:
    // For PREFIX/NAME/set messages of a writable tag with a good payload: the tag and the
    // payload's integers (one for a JSON number, each element of an array). Called on the
    // bridge's thread, never under its lock; the handler calls done exactly once, from any
    // thread, at any time (after the bridge is gone too: the result is then dropped; a second
    // call is logged and ignored).
    using WriteRequest = std::function<void(
        const std::string &tag, const std::vector<std::int64_t> &values, WriteDone done)>;

    // Reads a set message's payload into the values handed to WriteRequest, or refuses it
    // with the reason; called on the bridge's thread.
    using SetReader = std::function<SetPayload(const std::string &payload)>;

    MqttBridge(MqttSettings settings, std::vector<MqttTag> tags, WriteRequest onWrite);
    ~MqttBridge(); // stop()
    MqttBridge(const MqttBridge &) = delete;
    MqttBridge &operator=(const MqttBridge &) = delete;

    // Checks the settings and the tags and starts the bridge's thread; false with the reason
    // when a setting or a tag name is unusable. Never waits for the broker.
    bool start(std::string &error);
    // Before start(): the tag's set payloads read by `reader` instead of as JSON integers.
    void readSetsWith(const std::string &tag, SetReader reader);
    // Before start(): retained messages of a discovery convention (topic -> payload), published
    // without expiry at every connect. Their topics are kept, retained, at `listTopic`; a topic
    // that an earlier run announced there and this one does not is emptied once (a retained
    // empty payload, which removes it), so that what is gone from the configuration is gone
    // from the clients too. The list is read back through a subscription that does not echo
    // the bridge's own publishes (MQTT 5 no-local): the first message on it after a connect is
    // the earlier run's, if there is one. Only topics that begin with `scope` are ever
    // emptied, whatever the list holds.
    void announce(const std::string &listTopic, const std::string &scope,
                  std::map<std::string, std::string> messages);
    // What start() checks, the client's set-up (TLS files) included, without starting.
    bool check(std::string &error) const;
    // Publishes offline, disconnects and joins the thread; waits at most about a second for
    // the broker to take the last packets. Not from the WriteRequest handler or the log.
    void stop();

    // PREFIX/name, retained, QoS 1, for any name isValidMqttTagName takes (others are logged
    // and dropped); kept, so the last payload is published again after each connect. Every
    // payload goes out, in order, while connected; while the broker is away only the last is
    // kept. Thread-safe, never waits for the broker.
    void publishTag(const std::string &name, const nlohmann::json &payload);
    // PREFIX/level (link, station/N: the gateway's own), retained, QoS 1, kept and expiring as
    // a tag's payload. Thread-safe, never waits for the broker.
    void publishLine(const std::string &level, const std::string &word);
    // PREFIX/stats, QoS 0, not retained; dropped while the broker is away.
    void publishStats(const nlohmann::json &stats);
    // The broker has accepted the connection and online is published.
    bool connected() const;
    // Messages handed to the broker so far, of every topic.
    std::uint64_t published() const;

private:
    struct Core;
    std::shared_ptr<Core> core_;
    std::vector<MqttTag> tags_;
    std::thread thread_;
};

#endif
