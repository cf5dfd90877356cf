// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_GATEWAY_MQTT_BRIDGE_TEST_SUPPORT_H
#define JETTER_TESTS_GATEWAY_MQTT_BRIDGE_TEST_SUPPORT_H

// What the bridge's tests share: settings for a test broker, a log the bridge writes to, and
// a bounded wait for a condition.

#include "gateway/mqtt/mqtt_bridge.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The bridge's log lines, kept for the test to look at.
class BridgeLog {
public:
    std::function<void(const std::string &)> sink()
    {
        return [this](const std::string &line) {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
        };
    }
    std::string text() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string all;
        for (const std::string &line : lines_) {
            all += line + "\n";
        }
        return all;
    }
    bool contains(const std::string &part) const { return text().find(part) != std::string::npos; }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A broker on loopback at port, short reconnect pauses so the outage tests stay quick.
inline MqttSettings testSettings(int port, const std::string &prefix, BridgeLog &log)
{
    MqttSettings settings;
    settings.port = port;
    settings.prefix = prefix;
    settings.keepAliveSeconds = 5;
    settings.reconnectMinMs = 20;
    settings.reconnectMaxMs = 200;
    settings.log = log.sink();
    return settings;
}

// Polls condition every 5 ms for at most 5 s.
bool eventually(const std::function<bool()> &condition);

#endif
