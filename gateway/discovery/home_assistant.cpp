// SPDX-License-Identifier: MIT
#include "gateway/discovery/home_assistant.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "gateway/mqtt/mqtt_topic_names.h"
#include "hostcore/driverapi/data_types.h"

namespace {
using nlohmann::json;

// Builds Home Assistant's discovery messages from the configuration alone, as a map from topic to
// JSON text; nothing is published here. homeAssistantMessages adds the gateway's link entity, then
// one entity for each tag it accepts. For a tag, componentOf picks the component in the topic and
// tagMessage fills the body; both decide by bit type and `writable`, so a change to one needs the
// same change in the other. Topics and identifiers derive from the MQTT prefix, which ties the
// entities to their station devices and those to the gateway.
const char *const kValueTemplate = "{{ value_json.value }}";
// Silent and down both make the station's entities unavailable.
const char *const kStationTemplate = "{{ 'up' if value == 'up' else 'down' }}";

// A topic level and identifier: letters, digits, _ and -.
std::string objectId(const std::string &text)
{
    std::string id = text;
    std::replace_if(
        id.begin(), id.end(),
        [](char c) {
            // The cast keeps isalnum defined for bytes above 127, which are negative where char is
            // signed. The test goes byte by byte, so in the C locale a two-byte UTF-8 letter
            // becomes two underscores.
            return !(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-');
        },
        '_');
    return id;
}

std::string nodeOf(const GatewayConfig &config)
{
    // A prefix may contain slashes; "plant/line1" becomes "plant_line1", which stays a single
    // level in the discovery topic.
    return objectId(config.mqtt.settings.prefix);
}

// The root of the unique_id and device identifiers below. Home Assistant recognises entities by
// unique_id, so a change here or of the prefix makes them appear as new ones.
std::string gatewayDevice(const GatewayConfig &config)
{
    return "jetter_" + nodeOf(config);
}

json gatewayAvailability(const GatewayConfig &config)
{
    return {{"topic", mqttTopic(config.mqtt.settings.prefix, "status")},
            {"payload_available", "online"},
            {"payload_not_available", "offline"}};
}

json stationDevice(const GatewayConfig &config, std::int32_t station)
{
    // `via_device` has to equal the identifier in the link entity's device, or the station would
    // not hang from the gateway. With the prefix "plant", station 3 is "jetter_plant_station_3".
    return {{"identifiers", {gatewayDevice(config) + "_station_" + std::to_string(station)}},
            {"name", config.mqtt.settings.prefix + " station " + std::to_string(station)},
            {"via_device", gatewayDevice(config)}};
}

// The bit payload's words as {{ value_json.value }} renders them.
std::pair<std::string, std::string> bitStates(BitForm bits)
{
    // The template engine prints a JSON true as Python does, with a capital letter, so "true"
    // would not match.
    return bits == BitForm::Bool ? std::make_pair("True", "False") : std::make_pair("1", "0");
}

void addWordKeys(const GatewayTag &tag, const GatewayConfig &config, json &message)
{
    if (!tag.unit.empty())
        message["unit_of_measurement"] = tag.unit;
    if (tag.scaling.decimals)
        message["suggested_display_precision"] = *tag.scaling.decimals;
    // A read-only word is a sensor and stops here; the keys below belong to the writable number.
    if (!tag.writable) {
        message["state_class"] = "measurement";
        return;
    }
    const RawRange range = wireRange(tag.tag, config.driver.framing);
    const double atLowest = engineeringFromRaw(range.lowest, tag.scaling);
    const double atHighest = engineeringFromRaw(range.highest, tag.scaling);
    // A negative scale swaps the ends: raw 0 to 100 with scale -0.1 and no offset gives 0 and -10,
    // so min must be -10 and max 0.
    message["min"] = std::min(atLowest, atHighest);
    message["max"] = std::max(atLowest, atHighest);
    // One raw count is the smallest change that can be sent; the sign of the scale is dropped
    // because a step is a positive size.
    message["step"] = std::fabs(tag.scaling.scale);
    message["mode"] = "box";
    // An unscaled tag takes whole numbers only; Home Assistant may send 12.0.
    if (tag.scaling.identity())
        message["command_template"] = "{{ value | int }}";
}

json tagMessage(const GatewayTag &tag, const GatewayConfig &config)
{
    const std::string &prefix = config.mqtt.settings.prefix;
    const std::string name = tag.tag.name.toStdString();
    const std::int32_t station = stationOf(tag, config.driver);
    // With the mode "all" both entries must hold: the gateway is online and the tag's station is
    // up.
    json message = {
        {"name", tag.description.empty() ? name : tag.description},
        {"unique_id", gatewayDevice(config) + "_" + objectId(name)},
        {"state_topic", mqttTopic(prefix, name)},
        {"value_template", kValueTemplate},
        {"availability",
         {gatewayAvailability(config),
          {{"topic", mqttTopic(prefix, "station/" + std::to_string(station))},
           {"value_template", kStationTemplate},
           {"payload_available", "up"},
           {"payload_not_available", "down"}}}},
        {"availability_mode", "all"},
        {"device", stationDevice(config, station)},
    };
    if (tag.writable)
        message["command_topic"] = mqttTopic(prefix, name) + "/set";
    if (isBitType(tag.tag.dataType)) {
        // The same keys mean different things by component. For a switch, `payload_on` is the
        // command it sends and `state_on` the text its state is compared with; a binary_sensor
        // sends nothing and compares its state with `payload_on`.
        const auto [on, off] = bitStates(config.mqtt.bits);
        if (tag.writable) {
            message["payload_on"] = "ON";
            message["payload_off"] = "OFF";
            message["state_on"] = on;
            message["state_off"] = off;
        } else {
            message["payload_on"] = on;
            message["payload_off"] = off;
        }
    } else {
        addWordKeys(tag, config, message);
    }
    return message;
}

const char *componentOf(const GatewayTag &tag)
{
    // The component is part of the discovery topic, so making a tag writable moves its message,
    // for a bit from binary_sensor to switch.
    if (isBitType(tag.tag.dataType))
        return tag.writable ? "switch" : "binary_sensor";
    return tag.writable ? "number" : "sensor";
}

std::string configTopic(const GatewayConfig &config, const std::string &component,
                        const std::string &object)
{
    return config.mqtt.discoveryPrefix + "/" + component + "/" + nodeOf(config) + "/" + object +
           "/config";
}
} // namespace

std::string announcedListTopic(const GatewayConfig &config)
{
    // Kept under the gateway's own prefix, not under the discovery prefix.
    return mqttTopic(config.mqtt.settings.prefix, "discovery/announced");
}

std::map<std::string, std::string> homeAssistantMessages(const GatewayConfig &config)
{
    std::map<std::string, std::string> messages;
    const std::string &prefix = config.mqtt.settings.prefix;
    // The gateway itself: its link, on the device the stations hang from.
    const json link = {
        {"name", "link"},
        {"unique_id", gatewayDevice(config) + "_link"},
        {"state_topic", mqttTopic(prefix, "link")},
        {"payload_on", "up"},
        {"payload_off", "down"},
        {"device_class", "connectivity"},
        {"availability", {gatewayAvailability(config)}},
        {"device",
         {{"identifiers", {gatewayDevice(config)}}, {"name", "jetter-gateway " + prefix}}},
    };
    // Added whatever the tags are, so the map holds at least this message.
    messages[configTopic(config, "binary_sensor", "link")] = link.dump();
    for (const GatewayTag &tag : config.tags) {
        // Tags not meant for MQTT are left out, and so are those of several elements.
        if (!tag.mqtt || tag.tag.count != 1)
            continue;
        const std::string component = componentOf(tag);
        messages[configTopic(config, component, objectId(tag.tag.name.toStdString()))] =
            tagMessage(tag, config).dump();
    }
    return messages;
}
