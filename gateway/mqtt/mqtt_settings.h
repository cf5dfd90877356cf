// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MQTT_MQTT_SETTINGS_H
#define JETTER_GATEWAY_MQTT_MQTT_SETTINGS_H

// What the bridge is told: the broker, the credentials, the topics and the tags.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct MqttSettings {
    std::string host = "127.0.0.1";
    int port = 1883;
    std::string prefix;   // isValidMqttPrefix
    std::string clientId; // empty: the library makes one up
    std::string username, password;
    bool tls = false;
    // The broker's certificate is checked against caFile (none: the system's certificate
    // authorities) and host; certFile and keyFile, both or neither, are the client's.
    std::string caFile, certFile, keyFile;
    int keepAliveSeconds = 30; // 5 to 65535
    // The message expiry of the retained tag and line payloads: a subscriber that comes after
    // a crash gets none older than this. Each is published again at least every half of it.
    std::int64_t retainExpirySeconds = 300; // 2 to 2^32 - 1
    int reconnectMinMs = 100, reconnectMaxMs = 5000;
    // Warnings and info, one line each; called on any of the bridge's threads, never under
    // the bridge's lock. May be empty. The password never appears in it.
    std::function<void(const std::string &)> log;
};

struct MqttTag {
    std::string name; // topic PREFIX/name; isValidMqttTagName
    bool writable = false;
};

// The first unusable setting or tag (a bad name, a name twice, a port, pause, keep-alive or
// expiry out of range, a certificate without its key): false with the reason. Files are not
// opened.
bool checkMqttSettings(const MqttSettings &settings, const std::vector<MqttTag> &tags,
                       std::string &error);

#endif
