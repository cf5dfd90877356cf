// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MQTT_MQTT_SET_PAYLOAD_H
#define JETTER_GATEWAY_MQTT_MQTT_SET_PAYLOAD_H

// Reading the payload of a PREFIX/NAME/set message, in the form its tag takes:
//
// | reader               | one value                                  | several           |
// |----------------------|--------------------------------------------|-------------------|
// | readSetPayload       | a JSON integer within 64-bit signed range  | a JSON array      |
// | readBitSetPayload    | true, false, 1, 0, ON, OFF, "true", "false",| a JSON array of   |
// |                      | "ON", "OFF" (any case), quoted or bare     | them              |
// | readNumberSetPayload | a JSON number, or a string holding one     | a JSON array      |
//
// Home Assistant's and Node-RED's switches send ON/OFF or true/false; their number entities
// and flows send the value as text as often as as a number.

#include <cstdint>
#include <string>
#include <vector>

struct SetPayload {
    bool ok = false;
    std::vector<std::int64_t> values; // when ok
    std::string reason;               // when not: what the result topic says
};

SetPayload readSetPayload(const std::string &payload);
SetPayload readBitSetPayload(const std::string &payload); // values 0 or 1

struct SetNumbers {
    bool ok = false;
    std::vector<double> values; // finite, when ok
    std::string reason;
};

SetNumbers readNumberSetPayload(const std::string &payload);

#endif
