// SPDX-License-Identifier: MIT
#include "gateway/mqtt/mqtt_topic_names.h"

#include <mosquitto.h>

#include <algorithm>

namespace {

// Decides which names may become part of a topic and joins prefix and level. Tag names are held to
// a small ASCII set, while prefixes may have several levels and any valid UTF-8 outside the
// excluded characters.
bool isTagNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '.' || c == '-';
}

bool hasControlCharacter(const std::string &text)
{
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would count as below
        // 0x20 without the cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

} // namespace

bool isValidMqttTagName(const std::string &name)
{
    return !name.empty() && name != "status" && name != "stats" && name != "link" &&
           name != "station" && std::all_of(name.begin(), name.end(), isTagNameCharacter);
}

bool isValidMqttPrefix(const std::string &prefix)
{
    if (prefix.empty()) {
        return true;
    }
    // "plant/line1" passes; "/plant", "plant/" and "plant//line1" would each make an empty level.
    if (prefix.front() == '$' || prefix.front() == '/' || prefix.back() == '/' ||
        prefix.find("//") != std::string::npos || prefix.find_first_of("+#") != std::string::npos ||
        hasControlCharacter(prefix)) {
        return false;
    }
    // The broker closes the connection of a client that sends a topic of bad UTF-8.
    return mosquitto_validate_utf8(prefix.data(), static_cast<int>(prefix.size())) ==
           MOSQ_ERR_SUCCESS;
}

std::string mqttTopic(const std::string &prefix, const std::string &level)
{
    return prefix.empty() ? level : prefix + "/" + level;
}
