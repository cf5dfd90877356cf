// SPDX-License-Identifier: MIT
#include "gateway/sparkplug/sparkplug_config.h"

#include <set>

#include "hostcore/work/variable_target.h"

namespace {
// Reads the Sparkplug side of a parsed TOML file into GatewayConfig and appends a ConfigError for
// each problem it meets, going on where it can so that one run reports several.
// readSparkplugConfig takes the mode first, because the mode decides whether a [sparkplug] table
// is needed, unwanted or read; then come the ids, the devices and the client id. Nothing is
// returned: the caller learns of failure from the error list alone, and a field whose key was bad
// is not assigned from it. An error bears the source line of the node at fault, or 0 when there is
// no node to point at.
int lineOf(const toml::node *node)
{
    return node != nullptr ? static_cast<int>(node->source().begin.line) : 0;
}

// A missing [mqtt], an [mqtt] that is no table and a missing mode key all leave the mode as it
// was, without an error.
void readMode(const toml::table &root, GatewayConfig &config, std::vector<ConfigError> &errors)
{
    const toml::node *mqtt = root.get("mqtt");
    const toml::node *mode =
        mqtt != nullptr && mqtt->is_table() ? mqtt->as_table()->get("mode") : nullptr;
    if (mode == nullptr)
        return;
    // value_exact yields a value only for a TOML string, so mode = 1 gives an empty optional,
    // matches none of the three words and ends in the error.
    const std::optional<std::string> word = mode->value_exact<std::string>();
    if (word == std::optional<std::string>("json"))
        config.mqtt.mode = MqttMode::Json;
    else if (word == std::optional<std::string>("sparkplug"))
        config.mqtt.mode = MqttMode::Sparkplug;
    else if (word == std::optional<std::string>("both"))
        config.mqtt.mode = MqttMode::Both;
    else
        errors.push_back({config.path, lineOf(mode), "mqtt.mode",
                          "expected \"json\", \"sparkplug\" or \"both\""});
}

// A Sparkplug id key; false when absent or bad (reported).
bool readId(const toml::table &table, const char *key, bool required, std::string &out,
            const std::string &path, std::vector<ConfigError> &errors)
{
    // out is written only on success; an optional key that is absent returns false without an
    // error.
    const toml::node *node = table.get(key);
    const std::string field = std::string("sparkplug.") + key;
    if (node == nullptr) {
        // With no node for the key itself, the error takes the line of the table that should hold
        // it.
        if (required)
            errors.push_back({path, lineOf(&table), field, "missing"});
        return false;
    }
    const std::optional<std::string> text = node->value_exact<std::string>();
    if (!text || !isValidSparkplugId(*text)) {
        errors.push_back(
            {path, lineOf(node), field, "expected a name of UTF-8 text without '/', '+' or '#'"});
        return false;
    }
    out = *text;
    return true;
}

void readDevices(const toml::table &table, SparkplugSettings &settings, const std::string &path,
                 std::vector<ConfigError> &errors)
{
    const toml::node *node = table.get("devices");
    if (node == nullptr)
        return;
    const toml::table *devices = node->as_table();
    if (devices == nullptr) {
        errors.push_back({path, lineOf(node), "sparkplug.devices",
                          "expected a table of station = \"device name\""});
        return;
    }
    // Names must differ between stations: SparkplugEdgeNode finds the target of a DCMD by its name
    // and takes the first match.
    std::set<std::string> names;
    for (const auto &[key, value] : *devices) {
        const std::string station(key.str());
        const std::string field = "sparkplug.devices." + station;
        // The order matters: std::stoi throws on an empty or non-numeric text and on overflow, so
        // it runs only on one to three digits. "12" gets as far as the comparison with
        // kLastStation; "1000" stops at the size test.
        const bool number = !station.empty() && station.size() <= 3 &&
                            station.find_first_not_of("0123456789") == std::string::npos &&
                            std::stoi(station) <= kLastStation;
        const std::optional<std::string> name = value.value_exact<std::string>();
        // Each entry reports one problem at most, and a name enters the set only once its station
        // and its text have passed.
        if (!number)
            errors.push_back({path, lineOf(&value), field,
                              "a station number 0 to " + std::to_string(kLastStation)});
        else if (!name || !isValidSparkplugId(*name))
            errors.push_back({path, lineOf(&value), field,
                              "expected a name of UTF-8 text without '/', '+' or '#'"});
        else if (!names.insert(*name).second)
            errors.push_back({path, lineOf(&value), field, "'" + *name + "' is given twice"});
        else
            settings.devices[std::stoi(station)] = *name;
    }
}
} // namespace

void readSparkplugConfig(const toml::table &root, GatewayConfig &config,
                         std::vector<ConfigError> &errors)
{
    readMode(root, config, errors);
    const toml::node *node = root.get("sparkplug");
    // After a mode word that readMode refused, this goes by the mode config held before.
    const bool wanted = config.mqtt.mode != MqttMode::Json;
    if (node == nullptr) {
        // Without the table, the JSON-only mode is complete and returns silently.
        if (wanted)
            errors.push_back({config.path, 0, "sparkplug",
                              "missing: mqtt.mode names Sparkplug, which needs a [sparkplug] "
                              "table with group_id and edge_node_id"});
        return;
    }
    const toml::table *table = node->as_table();
    if (table == nullptr) {
        errors.push_back({config.path, lineOf(node), "sparkplug", "expected a table"});
        return;
    }
    if (!wanted) {
        errors.push_back({config.path, lineOf(node), "sparkplug",
                          "not used: set [mqtt] mode = \"sparkplug\" or \"both\""});
        return;
    }
    // This does not return, so the table's own keys are still checked in the same run.
    if (!config.mqtt.enabled)
        errors.push_back({config.path, lineOf(node), "mqtt",
                          "missing: the Sparkplug edge node needs the broker of [mqtt]"});
    static const std::set<std::string> known = {"group_id", "edge_node_id", "primary_host_id",
                                                "client_id", "devices"};
    // Unknown keys are reported and the known ones still read; a misspelt optional key would
    // otherwise just look absent.
    for (const auto &[key, value] : *table) {
        if (known.count(std::string(key.str())) == 0)
            errors.push_back({config.path, lineOf(&value), "sparkplug." + std::string(key.str()),
                              "unknown key"});
    }
    SparkplugSettings &settings = config.sparkplug;
    // The results are ignored because a bad or missing required id is already in errors.
    readId(*table, "group_id", true, settings.groupId, config.path, errors);
    readId(*table, "edge_node_id", true, settings.edgeNodeId, config.path, errors);
    readId(*table, "primary_host_id", false, settings.primaryHostId, config.path, errors);
    readDevices(*table, settings, config.path, errors);
    const toml::node *clientId = table->get("client_id");
    if (clientId != nullptr) {
        const std::optional<std::string> text = clientId->value_exact<std::string>();
        if (!text || text->empty())
            errors.push_back(
                {config.path, lineOf(clientId), "sparkplug.client_id", "expected a client id"});
        else
            settings.clientId = *text;
    }
    // This must follow the two ids, which it is built from: group "plant" and node "line1" give
    // "jetter-gateway-spb-plant-line1".
    if (settings.clientId.empty())
        settings.clientId = "jetter-gateway-spb-" + settings.groupId + "-" + settings.edgeNodeId;
    // Two connections of one client id would take each other's place at the broker, over
    // and over, each time firing the other's will.
    if (config.mqtt.mode == MqttMode::Both && settings.clientId == config.mqtt.settings.clientId)
        errors.push_back({config.path, lineOf(clientId != nullptr ? clientId : table),
                          "sparkplug.client_id",
                          "the same as mqtt.client_id: each connection needs its own"});
}
