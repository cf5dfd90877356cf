// SPDX-License-Identifier: MIT
#include "gateway/config/gateway_config.h"

#include <toml++/toml.h>

#include <cmath>
#include <map>
#include <set>
#include <unordered_map>

#include "gateway/config/config_reader.h"
#include "gateway/config/http_table.h"
#include "gateway/modbus/listen_addresses.h"
#include "gateway/modbus/modbus_map.h"
#include "gateway/mqtt/mqtt_topic_names.h"
#include "gateway/sparkplug/sparkplug_config.h"
#include "hostcore/driverapi/data_types.h"
#include "hostcore/driverapi/wire_limits.h"
#include "hostcore/exchange/host_session.h"
#include "hostcore/links/serial_line_setup.h"
#include "hostcore/tags/tag_definitions.h"
#include "hostcore/work/reach_checks.h"

namespace {
// A retained payload may live a year at the most: longer is a typing error.
constexpr std::int64_t kLongestExpirySeconds = 366LL * 24 * 3600;

// Serves the [modbus] table and the table of a single tag. The caller puts the inherited order in
// `out` first, and an absent key leaves it there.
void readWordOrder(ConfigReader &reader, const toml::table &table, const std::string &prefix,
                   WordOrder &out)
{
    reader.choice<WordOrder>(
        table, "word_order", prefix,
        {{"high-first", WordOrder::HighFirst}, {"low-first", WordOrder::LowFirst}}, out);
}

// A key of another kind of link is an error, not a setting quietly ignored.
void onlyKeysOfKind(ConfigReader &reader, const toml::table &link, const std::string &kind)
{
    // The line's settings serve a serial link and the line behind a TCP converter.
    static const std::map<std::string, std::set<std::string>> kindsOfKey = {
        {"host", {"tcp"}},
        {"port", {"tcp"}},
        {"device", {"serial"}},
        {"baud", {"serial", "tcp"}},
        {"data_bits", {"serial", "tcp"}},
        {"parity", {"serial", "tcp"}},
        {"stop_bits", {"serial", "tcp"}},
        {"flow", {"serial"}},
        {"rs485", {"serial"}},
        {"live", {"builtin"}},
    };
    if (kind != "tcp" && kind != "serial" && kind != "builtin")
        return; // reported as the kind
    // Keys that the map lacks pass here: `kind` itself belongs to every link, and unknown names
    // are reported by onlyKeys. So `device` in a tcp link is an error, while `baud` is accepted
    // there for the line behind a converter.
    for (const auto &[key, node] : link) {
        const auto known = kindsOfKey.find(std::string(key.str()));
        if (known != kindsOfKey.end() && known->second.count(kind) == 0)
            reader.fail(&node, "link." + known->first, "not used by a " + kind + " link");
    }
}

// The serial line's settings: of the line itself, or of the one behind a TCP converter.
// A baud rate given is the line's own: the exchange loop then times the line.
void readLine(ConfigReader &reader, const toml::table &link, LinkSettings &settings)
{
    reader.integer(link, "baud", "link.", 1, 4000000, settings.serial.baud);
    // Tests what settings hold now: a rate outside 1 to 4000000 was reported by integer() and left
    // the earlier value in place. A rate inside the range can still fail here.
    if (!isSupportedBaud(settings.serial.baud))
        reader.fail(link.get("baud"), "link.baud",
                    std::to_string(settings.serial.baud) + " is not a supported baud rate");
    reader.integer(link, "data_bits", "link.", 5, 8, settings.serial.dataBits);
    reader.integer(link, "stop_bits", "link.", 1, 2, settings.serial.stopBits);
    reader.choice<Parity>(link, "parity", "link.",
                          {{"none", Parity::None}, {"even", Parity::Even}, {"odd", Parity::Odd}},
                          settings.serial.parity);
    // Depends on the key being there, not on its value: naming the default rate also turns timing
    // on. readLink reads this flag straight afterwards to tell whether a tcp link has a serial
    // line behind it.
    settings.lineTimed = link.get("baud") != nullptr;
}

// rs485 = true (the defaults), false, or { rts_on_send, rts_after_send, delay_before_ms,
// delay_after_ms }.
void readRs485(ConfigReader &reader, const toml::table &link, SerialSettings &serial)
{
    const toml::node *node = link.get("rs485");
    if (node == nullptr)
        return;
    // true creates the settings with their defaults, the same as an empty table would; false
    // returns with serial.rs485 as it was.
    if (const std::optional<bool> on = node->value_exact<bool>()) {
        if (*on)
            serial.rs485.emplace();
        return;
    }
    const toml::table *table = node->as_table();
    if (table == nullptr) {
        reader.fail(node, "link.rs485",
                    "expected true, false or a table { rts_on_send, rts_after_send, "
                    "delay_before_ms, delay_after_ms }");
        return;
    }
    const std::string prefix = "link.rs485.";
    reader.onlyKeys(*table, {"rts_on_send", "rts_after_send", "delay_before_ms", "delay_after_ms"},
                    prefix);
    // Filled apart from `serial` and stored at the end, so keys not given keep the defaults of
    // Rs485Settings.
    Rs485Settings rs485;
    reader.flag(*table, "rts_on_send", prefix, rs485.rtsOnSend);
    reader.flag(*table, "rts_after_send", prefix, rs485.rtsAfterSend);
    reader.integer(*table, "delay_before_ms", prefix, 0, kLongestRs485DelayMs, rs485.delayBeforeMs);
    reader.integer(*table, "delay_after_ms", prefix, 0, kLongestRs485DelayMs, rs485.delayAfterMs);
    serial.rs485 = rs485;
}

// What drives a serial line besides its form: flow control and the RS-485 mode.
void readLineControl(ConfigReader &reader, const toml::table &link, SerialSettings &serial)
{
    // xonxoff is caught before choice() so that it gets the refusal text of its own; choice()
    // would only list it as an unknown word.
    const toml::node *flow = link.get("flow");
    if (flow != nullptr &&
        flow->value_exact<std::string>() == std::optional<std::string>("xonxoff"))
        reader.fail(flow, "link.flow", softwareFlowRefusal().toStdString());
    else
        reader.choice<FlowControl>(link, "flow", "link.",
                                   {{"none", FlowControl::None}, {"rtscts", FlowControl::RtsCts}},
                                   serial.flow);
    // Must come before serialSettingsProblem, which judges the settings as a whole, flow control
    // and RS-485 together.
    readRs485(reader, link, serial);
    const QString problem = serialSettingsProblem(serial);
    // Decides which key gets the blame: with rtscts chosen the error points at `flow` and says the
    // two were combined, otherwise it points at `rs485`.
    const bool flowToo = serial.flow == FlowControl::RtsCts;
    if (!problem.isEmpty())
        reader.fail(flowToo ? flow : link.get("rs485"), flowToo ? "link.flow" : "link.rs485",
                    (flowToo ? "rtscts with rs485: " : "") + problem.toStdString());
}

void readLink(ConfigReader &reader, const toml::table &root, LinkSettings &settings)
{
    const toml::table *link = reader.table(root, "link", "link");
    if (link == nullptr) {
        // The one table that must be there: the other tables read in this source file may be left
        // out. There is no node to point at, so the error has no line.
        reader.fail(nullptr, "link", "missing: the [link] table names the controller's link");
        return;
    }
    reader.onlyKeys(*link,
                    {"kind", "host", "port", "device", "baud", "data_bits", "parity", "stop_bits",
                     "flow", "rs485", "live"},
                    "link.");
    std::string kind;
    reader.text(*link, "kind", "link.", kind);
    // Needs the kind read just above. The kind also decides which branch below reads the keys, so
    // a key of another kind would otherwise go unnoticed.
    onlyKeysOfKind(reader, *link, kind);
    if (kind == "tcp") {
        settings.kind = LinkKind::Tcp;
        std::string address = "127.0.0.1";
        reader.text(*link, "host", "link.", address);
        settings.tcpHost = QString::fromStdString(address);
        // integer() accepts an absent key in silence, so a required one is tested for here. The
        // error points at `kind`, the nearest line there is.
        if (link->get("port") == nullptr)
            reader.fail(link->get("kind"), "link.port", "missing: a tcp link needs a port");
        reader.integer(*link, "port", "link.", 1, 65535, settings.tcpPort);
        // The line behind a serial-to-Ethernet converter, when its baud rate is given.
        readLine(reader, *link, settings);
        // A tcp link has a serial line only when `baud` was given, as readLine has just recorded;
        // a serial link has one in any case.
        settings.serialLine = settings.lineTimed;
        // Without `baud` these three would describe a line that is not in use. With data_bits = 7
        // and no baud, for example, the error stands at the data_bits line.
        for (const char *key : {"data_bits", "parity", "stop_bits"}) {
            if (!settings.lineTimed && link->get(key) != nullptr)
                reader.fail(link->get(key), std::string("link.") + key,
                            "describes the line behind the converter: give its baud too");
        }
    } else if (kind == "serial") {
        settings.kind = LinkKind::Serial;
        std::string device;
        reader.text(*link, "device", "link.", device);
        // True for an absent key as for an empty string, since `device` starts empty and text()
        // changes it only for a string.
        if (device.empty())
            reader.fail(link->get("kind"), "link.device", "missing: a serial link needs a device");
        settings.serial.device = QString::fromStdString(device);
        readLine(reader, *link, settings);
        readLineControl(reader, *link, settings.serial);
        settings.serialLine = true;
    } else if (kind == "builtin") {
        settings.kind = LinkKind::InProcess;
        reader.flag(*link, "live", "link.", settings.builtIn.liveValues);
    } else {
        // Points at the `kind` key, or at the table's own line when the key is absent; the kind is
        // then quoted as ''.
        reader.fail(link->get("kind") != nullptr ? link->get("kind") : link, "link.kind",
                    "'" + kind + "' is not tcp, serial or builtin");
    }
}

void readDriver(ConfigReader &reader, const toml::table &root, GatewayConfig &config)
{
    const toml::table *driver = reader.table(root, "driver", "driver");
    if (driver == nullptr)
        return;
    reader.onlyKeys(*driver,
                    {"path", "framing", "station", "retry_limit", "timeout_ms", "gap_ms",
                     "interval_ms", "reconnect_max_ms", "write_timeout_ms", "max_age_ms"},
                    "driver.");
    std::string path;
    reader.text(*driver, "path", "driver.", path);
    // Assigned without a test: a [driver] table without `path` gives an empty driver path.
    config.driverPath = QString::fromStdString(path);
    reader.choice<WireFraming>(
        *driver, "framing", "driver.",
        {{"delimited", WireFraming::Delimited}, {"length-prefixed", WireFraming::LengthPrefixed}},
        config.driver.framing);
    // Not final: when all tags turn out to share one station, resolveStations puts that one here.
    reader.integer(*driver, "station", "driver.", 0, kLastStation, config.driver.station);
    reader.integer(*driver, "retry_limit", "driver.", 0, 100, config.driver.retryLimit);
    // -1 marks "not given". The lowest value accepted is 1, so a positive number proves that a
    // valid key was read, and config.timing.timeoutMs is otherwise not touched. max_age_ms below
    // works the same way.
    double timeout = -1;
    reader.milliseconds(*driver, "timeout_ms", "driver.", 1, timeout);
    if (timeout > 0)
        config.timing.timeoutMs = timeout;
    reader.milliseconds(*driver, "gap_ms", "driver.", 0, config.timing.gapMs);
    reader.milliseconds(*driver, "interval_ms", "driver.", 0, config.timing.intervalMs);
    reader.milliseconds(*driver, "reconnect_max_ms", "driver.", 1, config.timing.reconnectMaxMs);
    reader.milliseconds(*driver, "write_timeout_ms", "driver.", 1, config.writeTimeoutMs);
    double maxAge = -1;
    reader.milliseconds(*driver, "max_age_ms", "driver.", 1, maxAge);
    if (maxAge > 0)
        config.timing.maxAgeMs = maxAge;
}

// [[modbus.unit]] tables: { unit = U, station = S }.
void readModbusUnits(ConfigReader &reader, const toml::table &table, ModbusSettings &modbus)
{
    const toml::node *units = table.get("unit");
    if (units == nullptr)
        return;
    if (!units->is_array_of_tables()) {
        reader.fail(units, "modbus.unit", "expected [[modbus.unit]] tables { unit, station }");
        return;
    }
    int index = 0;
    for (const toml::node &element : *units->as_array()) {
        const toml::table &unit = *element.as_table();
        // Counted from 0, so an error in the second table names modbus.unit[1].
        const std::string prefix = "modbus.unit[" + std::to_string(index++) + "].";
        reader.onlyKeys(unit, {"unit", "station"}, prefix);
        ModbusUnit read;
        // Kept because resolveStations checks the units once the tags are known and reports by
        // line through failAt, without the parsed tables.
        read.line = static_cast<int>(unit.source().begin.line);
        for (const char *key : {"unit", "station"}) {
            if (unit.get(key) == nullptr)
                reader.fail(&unit, prefix + key, "missing");
        }
        reader.integer(unit, "unit", prefix, 0, 255, read.unit);
        reader.integer(unit, "station", prefix, 0, kLastStation, read.station);
        // Stored even when a key was missing or bad: the error already recorded makes
        // loadGatewayConfig return before the units are resolved.
        modbus.units.push_back(read);
    }
}

// The stations in use and the unit identifiers that reach them (config/station_map.h).
void resolveStations(ConfigReader &reader, GatewayConfig &config)
{
    // A set gives each station once and in rising order, and that order carries over to
    // map.stations and the lists in the messages.
    std::set<std::int32_t> inUse;
    for (const GatewayTag &tag : config.tags)
        inUse.insert(stationOf(tag, config.driver));
    StationMap &map = config.stationMap;
    map.stations.assign(inUse.begin(), inUse.end());
    // One station needs no map: it becomes the driver's station, whatever [driver] said, and
    // unitStations stays empty. If every tag resolves to station 5, the driver is set to 5 and the
    // [[modbus.unit]] tables are not looked at.
    if (map.stations.size() == 1) {
        config.driver.station = map.stations.front();
        return;
    }
    std::string list;
    for (const std::int32_t station : map.stations)
        list += (list.empty() ? "" : ", ") + std::to_string(station);
    if (config.driver.framing == WireFraming::Delimited) {
        reader.fail(nullptr, "station",
                    "the tags name several stations (" + list +
                        "): the delimited frames carry no station, so one line of them reaches "
                        "one; set framing = \"length-prefixed\"");
        return;
    }
    // From here on several stations are in use and the framing is length-prefixed; each request
    // has to carry the station of its own variable.
    config.driver.perVariableStation = true;
    std::set<std::int32_t> named;
    for (const ModbusUnit &unit : config.modbus.units) {
        const std::string field = "modbus.unit";
        if (inUse.count(unit.station) == 0) {
            reader.failAt(unit.line, field,
                          "station " + std::to_string(unit.station) + " has no tags (" + list +
                              " have)");
            continue;
        }
        // emplace keeps the first entry for a unit. Naming the same pair twice is accepted, and
        // one station may have several units, but unit 3 for station 1 and again for station 2 is
        // an error.
        const auto [at, added] = map.unitStations.emplace(unit.unit, unit.station);
        if (!added && at->second != unit.station)
            reader.failAt(unit.line, field,
                          "unit " + std::to_string(unit.unit) + ": stations " +
                              std::to_string(at->second) + " and " + std::to_string(unit.station) +
                              " at one unit identifier");
        named.insert(unit.station);
    }
    // Stations that no unit names answer at their own number. With stations 1 and 2 and one table
    // { unit = 10, station = 2 }, the map becomes 10 to 2 and 1 to 1. This runs after the named
    // units so that they take their numbers first.
    for (const std::int32_t station : map.stations) {
        if (named.count(station) != 0)
            continue;
        const auto [at, added] = map.unitStations.emplace(station, station);
        // With stations 1 and 2 and { unit = 2, station = 1 }, unit 2 is taken when station 2
        // claims it. There is no need to compare stations: this one was not named, so the entry
        // found belongs to another. No table is at fault, so the line is 0.
        if (!added)
            reader.failAt(0, "modbus.unit",
                          "unit " + std::to_string(station) + ": stations " +
                              std::to_string(at->second) + " and " + std::to_string(station) +
                              " at one unit identifier (station " + std::to_string(station) +
                              " answers at its own number unless a [[modbus.unit]] names it)");
    }
}

void readModbus(ConfigReader &reader, const toml::table &root, ModbusSettings &modbus)
{
    const toml::table *table = reader.table(root, "modbus", "modbus");
    if (table == nullptr)
        return;
    // The table's presence alone turns the server on; an empty [modbus] runs on the defaults.
    modbus.enabled = true;
    reader.onlyKeys(*table,
                    {"listen", "port", "word_order", "byte_order", "unit", "max_clients",
                     "idle_timeout_ms", "request_timeout_ms", "evict_idle_ms"},
                    "modbus.");
    reader.text(*table, "listen", "modbus.", modbus.listen);
    reader.integer(*table, "port", "modbus.", 0, 65535, modbus.port);
    // These two orders are also the defaults for each tag's own registers, so they must be known
    // before readTags runs.
    readWordOrder(reader, *table, "modbus.", modbus.wordOrder);
    reader.choice<ByteOrder>(
        *table, "byte_order", "modbus.",
        {{"high-first", ByteOrder::HighFirst}, {"low-first", ByteOrder::LowFirst}},
        modbus.byteOrder);
    reader.integer(*table, "max_clients", "modbus.", 1, 256, modbus.maxClients);
    reader.milliseconds(*table, "idle_timeout_ms", "modbus.", 1, modbus.idleTimeoutMs);
    reader.milliseconds(*table, "request_timeout_ms", "modbus.", 1, modbus.requestTimeoutMs);
    reader.milliseconds(*table, "evict_idle_ms", "modbus.", 0, modbus.evictIdleMs);
    readModbusUnits(reader, *table, modbus);
    // Resolved as the start resolves it.
    std::string error;
    // An empty result means that the address cannot be used, with the reason in `error`. Checking
    // it at load shows the fault with its line, before anything is started.
    if (resolveListen(modbus.listen, modbus.port, error).empty())
        reader.fail(table->get("listen") != nullptr ? table->get("listen") : table, "modbus.listen",
                    error);
}

void readMqtt(ConfigReader &reader, const toml::table &root, MqttConfig &config)
{
    const toml::table *table = reader.table(root, "mqtt", "mqtt");
    if (table == nullptr)
        return;
    config.enabled = true;
    MqttSettings &mqtt = config.settings;
    reader.onlyKeys(*table,
                    {"host", "port", "prefix", "client_id", "username", "password", "tls",
                     "ca_file", "cert_file", "key_file", "keepalive_s", "retain_expiry_s", "mode",
                     "bits", "discovery", "discovery_prefix"},
                    "mqtt.");
    reader.text(*table, "host", "mqtt.", mqtt.host);
    reader.integer(*table, "port", "mqtt.", 1, 65535, mqtt.port);
    reader.text(*table, "prefix", "mqtt.", mqtt.prefix);
    // The Sparkplug edge node alone has topics of its own, and no use for a prefix.
    const bool sparkplugOnly =
        table->get("mode") != nullptr &&
        table->get("mode")->value_exact<std::string>() == std::optional<std::string>("sparkplug");
    // An empty prefix passes the first test in sparkplug mode alone; the form of the prefix is
    // checked in every mode.
    if ((mqtt.prefix.empty() && !sparkplugOnly) || !isValidMqttPrefix(mqtt.prefix))
        reader.fail(
            table->get("prefix") != nullptr ? table->get("prefix") : table, "mqtt.prefix",
            "missing or not a topic prefix (no + or #, no $ first, no / at either end or twice)");
    reader.text(*table, "client_id", "mqtt.", mqtt.clientId);
    // Made after the prefix is read, since it contains it: prefix "plant" gives the client id
    // "jetter-gateway-plant". An empty client_id in the file is replaced as well.
    if (mqtt.clientId.empty())
        mqtt.clientId = "jetter-gateway-" + mqtt.prefix;
    reader.text(*table, "username", "mqtt.", mqtt.username);
    reader.text(*table, "password", "mqtt.", mqtt.password);
    reader.flag(*table, "tls", "mqtt.", mqtt.tls);
    reader.text(*table, "ca_file", "mqtt.", mqtt.caFile);
    reader.text(*table, "cert_file", "mqtt.", mqtt.certFile);
    reader.text(*table, "key_file", "mqtt.", mqtt.keyFile);
    // Unequal emptiness means that one of the two was given without the other; both or neither is
    // accepted.
    if (mqtt.certFile.empty() != mqtt.keyFile.empty())
        reader.fail(table, "mqtt.cert_file", "cert_file and key_file go together");
    if (!mqtt.password.empty() && !mqtt.tls && mqtt.host != "127.0.0.1" &&
        mqtt.host != "localhost" && mqtt.host != "::1")
        reader.fail(table->get("password"), "mqtt.password",
                    "a password goes to a broker off this machine only over tls");
    reader.integer(*table, "keepalive_s", "mqtt.", 5, 3600, mqtt.keepAliveSeconds);
    reader.integer(*table, "retain_expiry_s", "mqtt.", 2, kLongestExpirySeconds,
                   mqtt.retainExpirySeconds);
    reader.choice<BitForm>(*table, "bits", "mqtt.",
                           {{"number", BitForm::Number}, {"bool", BitForm::Bool}}, config.bits);
    // homeassistant is the one word accepted, and it turns discovery on; leaving the key out is
    // the way to keep it off.
    reader.choice<bool>(*table, "discovery", "mqtt.", {{"homeassistant", true}}, config.discovery);
    reader.text(*table, "discovery_prefix", "mqtt.", config.discoveryPrefix);
    // Checked whether or not discovery is on.
    if (!isValidMqttPrefix(config.discoveryPrefix))
        reader.fail(table->get("discovery_prefix"), "mqtt.discovery_prefix",
                    "not a topic prefix (no + or #, no $ first, no / at either end or twice)");
}

// The form of a word tag's registers: format (or registers), word and byte order, scaled.
void readRegisterForm(ConfigReader &reader, const toml::table &table, const std::string &field,
                      const GatewayTag &tag, ModbusPlace &place)
{
    // Of the two ways to set the size, `format` wins and `registers` is checked against it. Alone,
    // `registers` is a choice for the short word types; with a format named, the first test below
    // lets it pass for other types too.
    reader.integer(table, "registers", field + ".", 1, 2, place.registersPerElement);
    if (table.get("registers") != nullptr && table.get("format") == nullptr &&
        typeGroupOf(tag.tag.dataType) != TypeGroup::ShortWord)
        reader.fail(table.get("registers"), field + ".registers",
                    "only types 3 to 5 choose their registers (types 6 to 8 take 2, bits 1)");
    // The form when no format is named: one register an element is read as Word16, two as Int32. A
    // valid `format` below replaces it.
    place.form.format = place.registersPerElement == 1 ? ModbusFormat::Word16 : ModbusFormat::Int32;
    std::string format;
    reader.text(table, "format", field + ".", format);
    // A format that is no string was reported by text(), so it is skipped here to avoid a second
    // message.
    if (table.get("format") != nullptr && table.get("format")->is_string()) {
        if (const auto named = formatNamed(format)) {
            place.form.format = *named;
            // Must compare before the assignment below overwrites the count read from the file:
            // registers = 1 beside a format that takes 2 is reported, not silently widened.
            if (table.get("registers") != nullptr &&
                place.registersPerElement != registersOf(*named))
                reader.fail(table.get("registers"), field + ".registers",
                            format + " takes " + std::to_string(registersOf(*named)) +
                                " registers an element");
            place.registersPerElement = registersOf(*named);
        } else {
            reader.fail(table.get("format"), field + ".format",
                        "'" + format + "' is not one of int16, uint16, int32, uint32, float32");
        }
    }
    readWordOrder(reader, table, field + ".", place.form.wordOrder);
    reader.choice<ByteOrder>(
        table, "byte_order", field + ".",
        {{"high-first", ByteOrder::HighFirst}, {"low-first", ByteOrder::LowFirst}},
        place.form.byteOrder);
    reader.flag(table, "scaled", field + ".", place.form.scaled);
    // For a tag that is not writable, "input" is accepted and changes nothing; "holding" moves it
    // to the holding table. The test of tag.writable relies on readTags having read that flag
    // first.
    std::string where;
    reader.text(table, "table", field + ".", where);
    if (where == "holding")
        place.holding = true;
    else if (where == "input" && tag.writable)
        reader.fail(table.get("table"), field + ".table",
                    "a writable tag is written in the holding table: it cannot sit in input");
    else if (table.get("table") != nullptr && where != "input")
        reader.fail(table.get("table"), field + ".table",
                    "'" + where + "' is not holding or input");
}

void readModbusPlace(ConfigReader &reader, const toml::table &tag, const std::string &prefix,
                     const ModbusSettings &modbus, GatewayTag &out, int line)
{
    const toml::node *node = tag.get("modbus");
    if (node == nullptr)
        return;
    ModbusPlace place;
    // The orders of the [modbus] table come first, and the tag's own keys may then override them.
    place.form.wordOrder = modbus.wordOrder;
    place.form.byteOrder = modbus.byteOrder;
    place.origin = reader.path() + ":" + std::to_string(line);
    const std::string field = prefix + "modbus";
    // The short form, such as modbus = 100, gives the address alone; the rest keeps the orders
    // above and the defaults of ModbusPlace. integer() is not used since the same key may also
    // hold a table.
    if (const auto address = node->value_exact<std::int64_t>()) {
        if (*address < 0 || *address > 65535) {
            reader.fail(node, field, std::to_string(*address) + " is outside 0 to 65535");
            return;
        }
        place.address = static_cast<int>(*address);
    } else if (const toml::table *table = node->as_table()) {
        reader.onlyKeys(
            *table,
            {"address", "word_order", "byte_order", "registers", "format", "scaled", "table"},
            field + ".");
        if (table->get("address") == nullptr) {
            reader.fail(node, field + ".address", "missing");
            return;
        }
        reader.integer(*table, "address", field + ".", 0, 65535, place.address);
        if (isBitType(out.tag.dataType)) {
            readWordOrder(reader, *table, field + ".", place.form.wordOrder);
            // onlyKeys above lets these names through because word tags use them, so a bit tag has
            // to refuse them itself. word_order remains allowed for it.
            for (const char *key : {"format", "byte_order", "scaled", "table", "registers"}) {
                if (table->get(key) != nullptr)
                    reader.fail(table->get(key), field + "." + key,
                                std::string("a bit tag sits in coils or discrete inputs, a bit "
                                            "an element: it takes no ") +
                                    key);
            }
        } else {
            readRegisterForm(reader, *table, field, out, place);
        }
    } else {
        reader.fail(node, field,
                    "expected an address or a table { address, format, word_order, byte_order, "
                    "registers, scaled, table }");
        return;
    }
    // Applies to both forms, the bare address and the table: a bit element takes one place.
    if (isBitType(out.tag.dataType))
        place.registersPerElement = 1;
    // Stored at the end, so the early returns above leave the tag without a new place.
    out.modbus = place;
}

// scale, offset, unit, description, decimals and station of one tag.
void readTagUnits(ConfigReader &reader, const toml::table &table, const std::string &prefix,
                  GatewayTag &tag)
{
    if (const auto scale = reader.number(table, "scale", prefix + "scale")) {
        // The host divides by the scale to turn a written value back into a raw one, and 0 would
        // give every raw value the same reading.
        if (*scale == 0)
            reader.fail(table.get("scale"), prefix + "scale",
                        "0 maps every raw value to the offset: no value could be written back");
        else
            tag.scaling.scale = *scale;
    }
    if (const auto offset = reader.number(table, "offset", prefix + "offset"))
        tag.scaling.offset = *offset;
    // Set only when the key is there, so decimals = 0 stays distinct from no decimals given.
    // `station` below is treated the same way, where 0 is also a valid number.
    if (table.get("decimals") != nullptr) {
        int decimals = 0;
        reader.integer(table, "decimals", prefix, 0, 15, decimals);
        tag.scaling.decimals = decimals;
    }
    reader.text(table, "unit", prefix, tag.unit);
    reader.text(table, "description", prefix, tag.description);
    if (table.get("station") != nullptr) {
        std::int32_t station = 0;
        reader.integer(table, "station", prefix, 0, kLastStation, station);
        tag.station = station;
    }
    // Needs the scaling and the unit read above. Setting the neutral values, such as scale = 1, is
    // accepted as long as the scaling remains an identity.
    if (isBitType(tag.tag.dataType) && (!tag.scaling.identity() || !tag.unit.empty()))
        reader.fail(&table, prefix + "scale",
                    "a bit tag is 0 or 1: it takes no scale, offset, decimals or unit");
}

void readTags(ConfigReader &reader, const toml::table &root, GatewayConfig &config)
{
    TagDefinitions definitions;
    std::string tagFile;
    reader.text(root, "tag_file", "", tagFile);
    if (!tagFile.empty() && !definitions.readFile(QString::fromStdString(tagFile))) {
        // With no list of bad lines the failure concerns the file as a whole, and error() holds
        // the reason. Otherwise each listed line becomes an error of its own.
        if (definitions.fileErrors().empty())
            reader.failFromHost(definitions.error(), tagFile, 0); // the file cannot be read
        for (const QString &error : definitions.fileErrors())
            reader.failFromHost(error, tagFile, 0);
        // The host may keep fewer messages than it counted: 250 bad lines with 100 kept add "and
        // 150 more bad lines".
        const int more =
            definitions.fileErrorCount() - static_cast<int>(definitions.fileErrors().size());
        if (more > 0)
            reader.failFromHost(QStringLiteral("and %1 more bad lines").arg(more), tagFile, 0);
        // Inline tables may refer to tags of the file, so going on without them would report names
        // that are in fact defined there.
        return;
    }
    // Tags of the tag file come first, in its order; inline ones after.
    struct Extra {
        // Points into the parsed document, which loadGatewayConfig keeps unchanged until the tags
        // are read.
        const toml::table *table;
        int line;
        std::string prefix;
    };
    std::vector<Extra> extras;
    const toml::node *tagsNode = root.get("tag");
    if (tagsNode != nullptr && !tagsNode->is_array_of_tables()) {
        reader.fail(tagsNode, "tag", "expected [[tag]] tables");
        return;
    }
    if (tagsNode != nullptr) {
        int index = 0;
        for (const toml::node &element : *tagsNode->as_array()) {
            const toml::table &tag = *element.as_table();
            const std::string prefix = "tag[" + std::to_string(index++) + "].";
            const int line = static_cast<int>(tag.source().begin.line);
            reader.onlyKeys(tag,
                            {"name", "type", "address", "count", "writable", "mqtt", "modbus",
                             "scale", "offset", "unit", "description", "decimals", "station"},
                            prefix);
            std::string name;
            reader.text(tag, "name", prefix, name);
            if (name.empty()) {
                reader.fail(&tag, prefix + "name", "missing");
                continue;
            }
            if (tag.get("type") == nullptr) {
                // Settings for a tag of the tag file.
                if (tag.get("address") != nullptr || tag.get("count") != nullptr)
                    reader.fail(&tag, prefix + "type",
                                "missing: a tag with an address needs its type");
                // Whether the name exists cannot be told yet; the second pass below looks it up
                // once all tags are known.
                extras.push_back({&tag, line, prefix});
                continue;
            }
            // The limits of a million only stop absurd numbers; the tag rules behind addFields
            // judge the real ranges. A count left out is 1.
            std::int64_t type = -1, address = -1, count = 1;
            reader.integer(tag, "type", prefix, -1000000, 1000000, type);
            reader.integer(tag, "address", prefix, -1000000, 1000000, address);
            reader.integer(tag, "count", prefix, -1000000, 1000000, count);
            if (tag.get("address") == nullptr) {
                reader.fail(&tag, prefix + "address", "missing");
                continue;
            }
            const QString origin =
                QStringLiteral("%1:%2").arg(QString::fromStdString(reader.path())).arg(line);
            // Given as text, name, type, address and count in that order, so that inline tags go
            // through the host's own rules.
            if (!definitions.addFields({QString::fromStdString(name), QString::number(type),
                                        QString::number(address), QString::number(count)},
                                       origin)) {
                // "ORIGIN: FIELD: MESSAGE", from the tag rules.
                const std::string text = definitions.error().toStdString();
                // The origin is cut off because fail() adds file and line itself. "gw.toml:8:
                // count: too large" in the third table becomes field tag[2].count with the message
                // "too large".
                const std::string lead = origin.toStdString() + ": ";
                const std::string rest = text.rfind(lead, 0) == 0 ? text.substr(lead.size()) : text;
                const std::size_t fieldEnd = rest.find(": ");
                reader.fail(
                    &tag, prefix + (fieldEnd == std::string::npos ? "" : rest.substr(0, fieldEnd)),
                    fieldEnd == std::string::npos ? rest : rest.substr(fieldEnd + 2));
                continue;
            }
            // Reached only by tags that the rules accepted, so a refused one is not reported again
            // in the second pass.
            extras.push_back({&tag, line, prefix});
        }
    }
    // Filled while the tags are copied, each name with its place in config.tags. emplace would
    // keep the first place if a name came twice.
    std::unordered_map<std::string, std::size_t> indexByName;
    for (const HostTag &tag : definitions.tags()) {
        indexByName.emplace(tag.name.toStdString(), config.tags.size());
        config.tags.emplace_back().tag = tag;
    }
    for (const Extra &extra : extras) {
        std::string name;
        reader.text(*extra.table, "name", extra.prefix, name);
        const auto known = indexByName.find(name);
        // The pointer holds because config.tags has stopped growing: the copying loop above is
        // done before the first one is taken.
        GatewayTag *tag = known == indexByName.end() ? nullptr : &config.tags[known->second];
        if (tag == nullptr) {
            reader.fail(extra.table, extra.prefix + "name",
                        "'" + name + "' is no tag of the tag file and has no type");
            continue;
        }
        // `writable` must be read before readModbusPlace, which refuses a writable tag in the
        // input table.
        reader.flag(*extra.table, "writable", extra.prefix, tag->writable);
        reader.flag(*extra.table, "mqtt", extra.prefix, tag->mqtt);
        readModbusPlace(reader, *extra.table, extra.prefix, config.modbus, *tag, extra.line);
        readTagUnits(reader, *extra.table, extra.prefix, *tag);
        // Checked here because it depends on the `mqtt` flag just read: a tag kept off MQTT may
        // bear such a name.
        if (tag->mqtt && !isValidMqttTagName(name))
            reader.fail(extra.table, extra.prefix + "name",
                        "'" + name + "' is a topic of the gateway's own");
    }
}

// The host's rules for tags that the wire variant can carry (bit codes of types 0 and 1).
// A delimited bit tag of several elements is refused here, in the configuration's words.
void checkTagRules(ConfigReader &reader, const GatewayConfig &config)
{
    HostWork work;
    for (const GatewayTag &tag : config.tags) {
        // Such a tag is reported here and left out of `work`, so the host's check below does not
        // report it a second time in other words.
        if (tag.tag.count > 1 && readsFirstElementOnly(config.driver.framing, tag.tag.dataType))
            reader.failFromHost(tag.tag.origin +
                                    QStringLiteral(": count: the delimited wire reads one bit a "
                                                   "request: give each bit a tag of its own, "
                                                   "or set framing = \"length-prefixed\""),
                                reader.path(), 0);
        else
            work.tags.push_back(tag.tag);
    }
    QString error;
    if (!checkWorkReachesController(config.driver, work, error))
        reader.failFromHost(error, reader.path(), 0);
}
} // namespace

std::string ConfigError::text() const
{
    std::string out = file;
    if (line > 0)
        out += ":" + std::to_string(line);
    if (!field.empty())
        out += ": " + field;
    return out + ": " + message;
}

// Returns the errors found, empty when the configuration may be used; with errors, `config` can be
// partly filled. The tables are read first, in an order that later ones rely on, and the checks
// across tables follow only if reading found nothing wrong.
std::vector<ConfigError> loadGatewayConfig(const std::string &path, GatewayConfig &config)
{
    std::vector<ConfigError> errors;
    // Clears what an earlier load left, since absent keys keep whatever the fields hold.
    config = GatewayConfig();
    config.path = path;
    toml::table root;
    try {
        root = toml::parse_file(path);
    } catch (const toml::parse_error &error) {
        // A syntax error ends the load with this one message: there is no document to read
        // further.
        errors.push_back({path, static_cast<int>(error.source().begin.line), "",
                          std::string(error.description())});
        return errors;
    }
    ConfigReader reader(path, errors);
    reader.onlyKeys(
        root, {"link", "driver", "modbus", "mqtt", "http", "sparkplug", "tag_file", "tag"}, "");
    readLink(reader, root, config.link);
    readDriver(reader, root, config);
    readModbus(reader, root, config.modbus);
    readMqtt(reader, root, config.mqtt);
    readHttpTable(root, path, config.http, errors);
    readSparkplugConfig(root, config, errors);
    // After readModbus, whose word and byte order each tag's place starts from.
    readTags(reader, root, config);
    // The checks below compare settings with one another. After a reading error some would still
    // be defaults, and the messages would blame the wrong thing.
    if (!errors.empty())
        return errors;
    if (config.tags.empty())
        errors.push_back({path, 0, "tag", "no tags: add [[tag]] tables or a tag_file"});
    checkTagRules(reader, config);
    resolveStations(reader, config);
    // Comes after resolveStations, so the places are checked with the station map filled in.
    // Errors are added to those of the two checks before it, not put in their place.
    for (const ConfigError &error : checkModbusPlaces(config))
        errors.push_back(error);
    return errors;
}
