// SPDX-License-Identifier: MIT
#include "gateway/mqtt/mqtt_settings.h"

#include "gateway/mqtt/mqtt_topic_names.h"

#include <set>

namespace {

// Checks what the bridge is told before it is used, stopping at the first problem and putting its
// reason in `error`. checkMqttSettings() goes through the settings one after another and turns to
// the tags only when those have passed; checkTags() then takes each tag in list order, its name's
// form before its uniqueness. On success `error` is left as it was.
bool checkTags(const std::vector<MqttTag> &tags, std::string &error)
{
    std::set<std::string> names;
    for (const MqttTag &tag : tags) {
        if (!isValidMqttTagName(tag.name)) {
            error = "tag name '" + tag.name +
                    "' is not a topic name ([A-Za-z0-9_.-]+, not status, stats, link or station)";
            return false;
        }
        // insert().second is false when the name is already in the set. The comparison is by exact
        // bytes, so "Pump" and "pump" are two tags.
        if (!names.insert(tag.name).second) {
            error = "tag name '" + tag.name + "' is given twice";
            return false;
        }
    }
    return true;
}

} // namespace

bool checkMqttSettings(const MqttSettings &settings, const std::vector<MqttTag> &tags,
                       std::string &error)
{
    if (settings.host.empty()) {
        error = "no broker host";
    } else if (settings.port < 1 || settings.port > 65535) {
        error = "broker port " + std::to_string(settings.port) + " is not 1 to 65535";
    } else if (!isValidMqttPrefix(settings.prefix)) {
        error = "topic prefix '" + settings.prefix + "' is not a topic name";
    } else if (settings.keepAliveSeconds < 5 || settings.keepAliveSeconds > 65535) {
        error = "keep-alive " + std::to_string(settings.keepAliveSeconds) + " s is not 5 to 65535";
    } else if (settings.retainExpirySeconds < 2 || settings.retainExpirySeconds > 0xFFFFFFFFLL) {
        error = "retained payloads' expiry " + std::to_string(settings.retainExpirySeconds) +
                " s is not 2 to 4294967295";
    } else if (settings.reconnectMinMs < 1 || settings.reconnectMaxMs < settings.reconnectMinMs) {
        error = "reconnect pauses " + std::to_string(settings.reconnectMinMs) + " to " +
                std::to_string(settings.reconnectMaxMs) + " ms are not a range";
    } else if (settings.tls && settings.certFile.empty() != settings.keyFile.empty()) {
        // The two empty() results differ just when one file is named and the other is not; both
        // empty passes. Without tls the pair is not looked at.
        error = "a client certificate needs its key file and a key its certificate";
    } else {
        return checkTags(tags, error);
    }
    return false;
}
