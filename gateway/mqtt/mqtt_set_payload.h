// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MQTT_MQTT_SET_PAYLOAD_H
#define JETTER_GATEWAY_MQTT_MQTT_SET_PAYLOAD_H

// Reading the payload of a PREFIX/NAME/set message: a JSON integer, or a non-empty JSON array
// of integers, each within 64-bit signed range.

#include <cstdint>
#include <string>
#include <vector>

struct SetPayload {
    bool ok = false;
    std::vector<std::int64_t> values; // when ok
    std::string reason;               // when not: what the result topic says
};

SetPayload readSetPayload(const std::string &payload);

#endif
