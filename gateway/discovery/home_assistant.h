// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_DISCOVERY_HOME_ASSISTANT_H
#define JETTER_GATEWAY_DISCOVERY_HOME_ASSISTANT_H

// Home Assistant's MQTT discovery ([mqtt] discovery = "homeassistant"): one retained
// configuration message a tag, at DISCOVERY/COMPONENT/NODE/OBJECT/config, NODE the MQTT prefix
// and OBJECT the tag's name with every character but letters, digits, _ and - made _:
//
// | tag                 | component     | state from PREFIX/NAME                 | commands   |
// |---------------------|---------------|----------------------------------------|------------|
// | bit, read-only      | binary_sensor | {{ value_json.value }}: 1/0, or        |            |
// |                     |               | True/False with [mqtt] bits = "bool"   |            |
// | bit, writable       | switch        | the same, as state_on / state_off      | ON / OFF   |
// | word, read-only     | sensor        | {{ value_json.value }}, the unit       |            |
// | word, writable      | number        | the same; min, max and step from what  | the value  |
// |                     |               | the wire carries and the scale         |            |
//
// A value not read yet is null in the payload and renders None, which Home Assistant shows as
// unknown. Every entity is available while PREFIX/status is online and its station's
// PREFIX/station/N is up (silent and down are not). The gateway is one device, with a
// connectivity entity from PREFIX/link; each station is a device of its own, via the gateway.
// Tags of several elements are not announced (an entity holds one value).

#include <map>
#include <string>

#include "gateway/config/gateway_config.h"

// Where the announced topics are kept, retained (MqttBridge::announce).
std::string announcedListTopic(const GatewayConfig &config);

// Topic -> configuration message (JSON), for every tag published on MQTT.
std::map<std::string, std::string> homeAssistantMessages(const GatewayConfig &config);

#endif
