// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_SERVICE_MQTT_SIDE_H
#define JETTER_GATEWAY_SERVICE_MQTT_SIDE_H

// The gateway's tags over MQTT: every tag with mqtt on is published (PREFIX/NAME, retained)
// whenever the value cache sees it change, and a writable one takes PREFIX/NAME/set messages,
// checked against the tag and handed to the write tracker. The bridge (mqtt/mqtt_bridge.h)
// owns the connection, the status topic and the set topics' parsing.

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "config/gateway_config.h"
#include "exchange/tag_value.h"
#include "tags/write_tracker.h"

class MqttBridge;

// What MqttSide::start() checks, without a broker: the settings, the tags, the TLS files.
bool checkMqttSide(const GatewayConfig &config, std::string &error);

class MqttSide {
public:
    MqttSide(const GatewayConfig &config, WriteTracker &tracker);
    ~MqttSide();
    MqttSide(const MqttSide &) = delete;
    MqttSide &operator=(const MqttSide &) = delete;

    bool start(std::string &error);
    void stop();

    // From the value cache's listener, on the loop's thread.
    void tagChanged(int tag, const TagValue &value);
    void publishStats(const nlohmann::json &stats);

private:
    const GatewayConfig &config_;
    std::unique_ptr<MqttBridge> bridge_;
};

#endif
