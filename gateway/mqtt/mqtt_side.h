// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MQTT_MQTT_SIDE_H
#define JETTER_GATEWAY_MQTT_MQTT_SIDE_H

// The gateway's tags and line over MQTT: every tag with mqtt on is published (PREFIX/NAME,
// retained) whenever the value cache sees it change, and a writable one takes PREFIX/NAME/set
// messages, checked against the tag and handed to the write tracker. The line's state goes to
// PREFIX/link (up, down) and PREFIX/station/N (up, silent, down), retained plain words.
//
// At the start, before the first read, every tag is published never-read with a null value,
// replacing whatever the last run left retained; at a clean stop (finish()) every tag that had
// a value is published stale, the link and the stations down, before the bridge says offline.
// The bridge (mqtt/mqtt_bridge.h) owns the connection, the status topic, the expiry of the
// retained payloads and the set topics' parsing.
//
// The tags' changes reach the bridge from a thread of the side's own: the loop's thread only
// hands each change to a queue of one slot a tag (publish/tag_change_queue.h), so that
// neither the payloads' building nor the bridge's lock costs the loop, however many tags
// change; a tag that changes again before its turn goes out once, with its latest value.

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <thread>

#include "gateway/config/gateway_config.h"
#include "gateway/publish/tag_change_queue.h"
#include "gateway/tags/write_tracker.h"
#include "hostcore/exchange/exchange_observer.h"
#include "hostcore/tags/tag_value.h"

class MqttBridge;

// What MqttSide::start() checks, without a broker: the settings, the tags, the TLS files.
bool checkMqttSide(const GatewayConfig &config, std::string &error);

class MqttSide : public ExchangeObserver {
public:
    MqttSide(const GatewayConfig &config, WriteTracker &tracker);
    ~MqttSide();
    MqttSide(const MqttSide &) = delete;
    MqttSide &operator=(const MqttSide &) = delete;

    bool start(std::string &error);
    // After the loop: every tag of `values` (in the order of the tags) that had a value
    // stale, the link and the stations down.
    void finish(const std::vector<TagValue> &values);
    void stop();

    // From the value cache's listener, on the loop's thread: queued for the side's thread.
    void publishTag(int tag, const TagValue &value);
    void publishStats(const nlohmann::json &stats);
    void lineChanged(const LineState &line) override;

    // For the metrics, from any thread.
    bool connected() const;
    std::uint64_t published() const;

private:
    // The payload of one tag to the bridge, on the side's thread (or before it starts and
    // after it ended).
    void publishNow(int tag, const TagValue &value);
    // Ends the side's thread once what is queued went to the bridge.
    void endPublisher();

    const GatewayConfig &config_;
    std::unique_ptr<MqttBridge> bridge_;
    TagChangeQueue changes_;
    std::thread publisher_;
    std::vector<int> stations_; // those published
};

#endif
