// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MQTT_MQTT_TOPIC_NAMES_H
#define JETTER_GATEWAY_MQTT_MQTT_TOPIC_NAMES_H

// The names that make up the bridge's topics, for the configuration check and the bridge.

#include <string>

// One topic level of [A-Za-z0-9_.-], not "status", "stats", "link" or "station" (the
// gateway's own topics).
bool isValidMqttTagName(const std::string &name);

// Empty, or topic levels joined by '/': none empty, no wildcard ('+', '#'), not starting
// with '$' (the broker's own topics), valid UTF-8 without control characters.
bool isValidMqttPrefix(const std::string &prefix);

// PREFIX/level, or level alone when the prefix is empty.
std::string mqttTopic(const std::string &prefix, const std::string &level);

#endif
