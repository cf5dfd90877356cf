// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_CONFIG_GATEWAY_CONFIG_H
#define JETTER_GATEWAY_CONFIG_GATEWAY_CONFIG_H

// The gateway's one configuration file (TOML), read into one record:
//
//     [link]                      kind = "tcp" (host, port; baud, data_bits, parity,
//     kind = "tcp"                stop_bits of the line behind), "serial" (device, baud,
//     host = "127.0.0.1"          data_bits, parity, stop_bits, flow, rs485 = true or
//     port = 5020                 { rts_on_send, rts_after_send, delay_before_ms,
//                                 delay_after_ms }) or "builtin" (live)
//     [driver]                    path (default: the library beside the program), framing,
//     framing = "delimited"       station, retry_limit, timeout_ms, gap_ms, interval_ms,
//     interval_ms = 100           reconnect_max_ms, write_timeout_ms, max_age_ms
//     [modbus]                    listen (default 127.0.0.1), port (0: the system picks),
//     port = 1502                 word_order ("high-first" or "low-first"), byte_order
//                                 (likewise), max_clients, idle_timeout_ms,
//                                 request_timeout_ms, evict_idle_ms; [[modbus.unit]]
//                                 tables { unit, station } (config/station_map.h)
//     [mqtt]                      host, port, prefix, client_id, username, password, tls,
//     prefix = "plant/line1"      ca_file, cert_file, key_file, keepalive_s, retain_expiry_s,
//                                 mode ("json", "sparkplug", "both"), bits ("number" or
//                                 "bool"), discovery ("homeassistant"), discovery_prefix
//     [sparkplug]                 group_id, edge_node_id, primary_host_id, client_id, devices
//                                 (sparkplug/sparkplug_config.h)
//     [http]                      the status page, API and metrics (config/http_config.h)
//     tag_file = "tags.txt"       tags in jetter-host's tag file form
//     [[tag]]                     inline: name, type, address, count; or only name for a
//     name = "speed"              tag of the tag file; then writable, mqtt (false: not
//     type = 6                    published), modbus = ADDRESS or { address, word_order,
//     address = 500               byte_order, registers, format, scaled, table }, scale,
//                                 offset, unit, description, decimals
//     writable = true             (0 to 15) and station
//     modbus = 0
//
// Every error names the file, the line and the field.

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "gateway/config/http_config.h"
#include "gateway/config/station_map.h"
#include "gateway/modbus/register_format.h"
#include "gateway/mqtt/mqtt_settings.h"
#include "gateway/sparkplug/sparkplug_settings.h"
#include "gateway/tags/engineering_value.h"
#include "hostcore/driverapi/driver_setup.h"
#include "hostcore/exchange/timing_settings.h"
#include "hostcore/links/link_settings.h"
#include "hostcore/work/host_tag.h"

// Where a tag's elements sit in the Modbus tables; the table follows from the type and
// whether the tag is writable (modbus/modbus_map.h).
struct ModbusPlace {
    ModbusPlace() = default;
    // With the format its registers imply: int32 for 2, word16 for 1.
    ModbusPlace(int first, WordOrder order, int registers, std::string where)
        : address(first), registersPerElement(registers), origin(std::move(where))
    {
        form.wordOrder = order;
        form.format = registers == 1 ? ModbusFormat::Word16 : ModbusFormat::Int32;
    }

    int address = 0;             // protocol (0-based) address of the first element
    RegisterForm form;           // word types: the format, word and byte order, scaled
    int registersPerElement = 2; // word types: those of the format; bit types: 1 bit
    bool holding = false;        // table = "holding": a read-only word tag served there
    std::string origin;          // "FILE:LINE" for messages
};

struct GatewayTag {
    HostTag tag;
    bool writable = false;
    bool mqtt = true;
    std::optional<ModbusPlace> modbus;
    TagScaling scaling;                  // engineering = raw x scale + offset
    std::string unit;                    // of the engineering value; may be empty
    std::string description;             // for clients that describe their tags
    std::optional<std::int32_t> station; // none: [driver] station
};

// The station a tag's elements are read from and written to.
inline std::int32_t stationOf(const GatewayTag &tag, const DriverSettings &driver)
{
    return tag.station.value_or(driver.station);
}

struct ModbusSettings {
    bool enabled = false; // a [modbus] table is there
    std::string listen = "127.0.0.1";
    int port = 502;
    WordOrder wordOrder = WordOrder::HighFirst; // the mappings' default
    ByteOrder byteOrder = ByteOrder::HighFirst; // likewise
    std::vector<ModbusUnit> units;              // [[modbus.unit]], as the file gives them
    int maxClients = 16;
    double idleTimeoutMs = 60000;   // no request for this long: the connection is closed
    double requestTimeoutMs = 2000; // a request begun must be whole within it
    double evictIdleMs = 10000;     // at max_clients, one idle longer makes room for another
};

// What the broker of [mqtt] serves: the JSON topics, the Sparkplug edge node, or both (each on
// a connection of its own).
enum class MqttMode { Json, Sparkplug, Both };

// How a bit's value is published: 0 and 1 (as before), or false and true.
enum class BitForm { Number, Bool };

struct MqttConfig {
    bool enabled = false;  // an [mqtt] table is there
    MqttSettings settings; // the bridge's settings as the file gives them, without a log
    MqttMode mode = MqttMode::Json;

    bool json() const { return enabled && mode != MqttMode::Sparkplug; }
    bool sparkplug() const { return enabled && mode != MqttMode::Json; }

    BitForm bits = BitForm::Number;
    bool discovery = false;                     // discovery = "homeassistant"
    std::string discoveryPrefix = "homeassistant"; // discovery_prefix
};

struct GatewayConfig {
    std::string path;
    QString driverPath; // empty: the driver beside the program
    LinkSettings link;
    TimingSettings timing;
    DriverSettings driver;
    double writeTimeoutMs = 2000;
    std::vector<GatewayTag> tags;
    ModbusSettings modbus;
    MqttConfig mqtt;
    HttpSettings http;
    SparkplugSettings sparkplug; // [sparkplug], with mqtt.mode naming it
    StationMap stationMap; // resolved from the tags and [[modbus.unit]]
};

struct ConfigError {
    std::string file;
    int line = 0; // 0: the file as a whole
    std::string field;
    std::string message;

    std::string text() const; // "FILE:LINE: FIELD: MESSAGE"
};

// Reads and checks the file (the tag rules, the mappings); errors as found, none when good.
std::vector<ConfigError> loadGatewayConfig(const std::string &path, GatewayConfig &config);

#endif
