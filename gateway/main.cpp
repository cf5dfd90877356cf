// SPDX-License-Identifier: MIT
// jetter-gateway: polls one controller line through the driver and serves its tags to the
// rest of the plant over Modbus TCP and MQTT, and shows them over HTTP (a status page, a JSON
// and event-stream API, Prometheus metrics).
//
//   jetter-gateway --config /etc/jetter-gateway/line1.toml
//   jetter-gateway --config line1.toml --check-config
//
// Once serving it prints "modbus HOST:PORT" and "http HOST:PORT" on standard output (the port
// bound, also when the configuration asks for 0); everything else goes to the log on standard
// error. SIGTERM or SIGINT stops it cleanly. Exit status: 0 after a clean stop, 2 for a
// configuration or set-up error.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <optional>

#include "gateway/config/gateway_config.h"
#include "gateway/http/http_side.h"
#include "gateway/log/log.h"
#include "gateway/log/log_report.h"
#include "gateway/modbus/modbus_map.h"
#include "gateway/modbus/modbus_requests.h"
#include "gateway/modbus/modbus_server.h"
#include "gateway/mqtt/mqtt_side.h"
#include "gateway/service/systemd_notify.h"
#include "gateway/sparkplug/sparkplug_edge_node.h"
#include "gateway/stats/cycle_stats.h"
#include "gateway/tags/value_cache.h"
#include "gateway/tags/write_tracker.h"
#include "hostcore/driverapi/default_driver.h"
#include "hostcore/driverapi/driver_setup.h"
#include "hostcore/driverapi/frame_lengths.h"
#include "hostcore/exchange/exchange_loop.h"
#include "hostcore/exchange/exit_status.h"
#include "hostcore/exchange/interruptible_wait.h"
#include "hostcore/exchange/session_settings.h"
#include "hostcore/links/link_factory.h"
#include "hostcore/links/reply_timeout.h"
#include "hostcore/links/serial_settings.h"
#include "jetter/version.h"

namespace {

int setupFailure(const std::string &message)
{
    logLine(LogLevel::Error, message);
    return kExitSetupError;
}

// The listening address as HOST:PORT writes it: an IPv6 literal in brackets.
std::string listenText(const std::string &listen)
{
    return listen.find(':') != std::string::npos && listen.front() != '[' ? "[" + listen + "]"
                                                                          : listen;
}

// What a tag adds to the defaults: " station 2 scale 0.1 offset -40 decimals 1 unit bar".
std::string tagUnitsText(const GatewayTag &tag, const GatewayConfig &config)
{
    std::string text;
    if (config.stationMap.several() || tag.station)
        text += " station " + std::to_string(stationOf(tag, config.driver));
    if (tag.scaling.scale != 1)
        text += " scale " + numberText(tag.scaling.scale);
    if (tag.scaling.offset != 0)
        text += " offset " + numberText(tag.scaling.offset);
    if (tag.scaling.decimals)
        text += " decimals " + std::to_string(*tag.scaling.decimals);
    if (!tag.unit.empty())
        text += " unit " + tag.unit;
    return text;
}

// A line of several stations: which unit identifier reaches which.
void printStations(const GatewayConfig &config)
{
    const StationMap &map = config.stationMap;
    if (!map.several())
        return;
    std::string stations;
    for (const std::int32_t station : map.stations)
        stations += " " + std::to_string(station);
    std::printf("stations%s (per-variable stations)\n", stations.c_str());
    if (!config.modbus.enabled)
        return;
    for (const auto &[unit, station] : map.unitStations)
        std::printf("  unit %d -> station %d\n", unit, station);
    std::printf("  any other unit: exception 0x0A\n");
}

void printMapping(const GatewayConfig &config)
{
    const ModbusMap map(config);
    std::printf("%s: %zu tags\n", config.path.c_str(), config.tags.size());
    const std::string timed =
        config.link.lineTimed && config.link.kind == LinkKind::Tcp
            ? "; the line behind it " + lineText(config.link.serial).toStdString() + ", timed"
        : config.link.lineTimed ? ", timed"
                                : "";
    std::printf("link %s%s\n", makeLink(config.link, config.driver.framing)->description().toStdString().c_str(),
                timed.c_str());
    for (const GatewayTag &tag : config.tags)
        std::printf("tag %s type %d address %d count %d %s%s%s\n",
                    tag.tag.name.toStdString().c_str(), tag.tag.dataType, tag.tag.address,
                    tag.tag.count, tag.writable ? "writable" : "read-only",
                    config.mqtt.json() && tag.mqtt
                        ? (" mqtt " + config.mqtt.settings.prefix + "/" + tag.tag.name.toStdString()).c_str()
                        : "",
                    tagUnitsText(tag, config).c_str());
    printStations(config);
    if (config.modbus.enabled) {
        std::printf("modbus %s:%d\n", listenText(config.modbus.listen).c_str(), config.modbus.port);
        for (const std::string &line : map.describe(config))
            std::printf("  %s\n", line.c_str());
    }
    if (config.http.enabled)
        std::printf("http %s:%d%s%s\n", listenText(config.http.listen).c_str(), config.http.port,
                    config.http.tls() ? " tls" : "", config.http.writable ? " writable" : "");
    if (config.mqtt.sparkplug())
        std::printf("sparkplug spBv1.0/%s/+/%s\n", config.sparkplug.groupId.c_str(),
                    config.sparkplug.edgeNodeId.c_str());
}

std::unique_ptr<DriverLibrary> loadDriver(const GatewayConfig &config, QString &error)
{
    const QString driverPath =
        config.driverPath.isEmpty()
            ? DriverLibrary::besideProgram(QString::fromLatin1(defaultDriverPath()))
            : config.driverPath;
    return DriverLibrary::load(driverPath, error);
}

// What the start would refuse beyond the file's own rules: the driver, the MQTT client's
// set-up, the HTTP side's TLS files. The addresses are resolved with the file.
std::vector<ConfigError> startProblems(const GatewayConfig &config)
{
    std::vector<ConfigError> problems;
    QString error;
    if (!loadDriver(config, error))
        problems.push_back({config.path, 0, "driver.path", error.toStdString()});
    std::string failure;
    if (config.mqtt.json() && !checkMqttSide(config, failure))
        problems.push_back({config.path, 0, "mqtt", failure});
    if (config.http.enabled && config.http.tls() && !HttpServer::checkTls(config.http, failure))
        problems.push_back({config.path, 0, "http", failure});
    if (config.mqtt.sparkplug() && !checkSparkplugSide(config, failure))
        problems.push_back({config.path, 0, "sparkplug", failure});
    return problems;
}

int run(const GatewayConfig &configIn)
{
    GatewayConfig config = configIn;
    installInterruptHandlers();
    QString error;
    const std::unique_ptr<DriverLibrary> driver = loadDriver(config, error);
    if (!driver)
        return setupFailure(error.toStdString());
    const DriverApi &api = driver->api();

    std::vector<HostTag> tags;
    for (const GatewayTag &tag : config.tags)
        tags.push_back(tag.tag);
    if (!config.timing.timeoutMs)
        config.timing.timeoutMs =
            defaultTimeoutMs(config.link, longestFrames(config.driver.framing, tags, {}, {}));
    const std::unique_ptr<Link> link = makeLink(config.link, config.driver.framing);
    // A controller that is not there yet is no set-up error: the loop opens the link again
    // with growing pauses, and the tags' quality says so meanwhile. A device that refuses
    // what the configuration asks of it (RS-485 mode) is one: it will refuse it again.
    if (!link->open(error)) {
        if (link->refusedSettings())
            return setupFailure(link->description().toStdString() + ": " + error.toStdString());
        logLine(LogLevel::Warning, error.toStdString() + "; trying again");
    }

    ComInfo comInfo;
    fillComInfo(comInfo, config.driver);
    handOverSettings(api, comInfo);
    // The one model of the driver's lists: the loop's and the write tracker's, on the loop's
    // thread.
    DriverLists lists(api, comInfo);
    // A line of several stations reads each tag from its own (config/station_map.h).
    std::vector<std::int32_t> tagStations;
    if (config.stationMap.several()) {
        for (const GatewayTag &tag : config.tags)
            tagStations.push_back(stationOf(tag, config.driver));
    }
    lists.rebuild(tags, tagStations);

    ValueCache cache(tags.size());
    WriteTrackerSettings trackerSettings;
    trackerSettings.framing = config.driver.framing;
    trackerSettings.station = config.driver.station;
    trackerSettings.timeout =
        std::chrono::milliseconds(static_cast<long>(config.writeTimeoutMs));
    WriteTracker tracker(lists, trackerSettings);

    const ModbusMap map(config);
    const ModbusRequests requests(
        config, map, cache,
        [&](int tag, int first, const std::vector<std::int32_t> &values, WriteDone done) {
            const auto index = static_cast<std::size_t>(tag);
            tracker.write(tags[index], stationOf(config.tags[index], config.driver), first,
                          values, std::move(done));
        });
    std::unique_ptr<ModbusServer> modbus;
    if (config.modbus.enabled) {
        modbus = std::make_unique<ModbusServer>(config.modbus, requests, logLine);
        std::string failure;
        if (!modbus->start(failure))
            return setupFailure(failure);
        std::printf("modbus %s:%d\n", listenText(config.modbus.listen).c_str(), modbus->port());
        std::fflush(stdout);
    }

    std::unique_ptr<MqttSide> mqtt;
    if (config.mqtt.json())
        mqtt = std::make_unique<MqttSide>(config, tracker);
    std::unique_ptr<SparkplugEdgeNode> sparkplug;
    if (config.mqtt.sparkplug())
        sparkplug = std::make_unique<SparkplugEdgeNode>(config, tracker);
    const CycleStats::Publish publishStats = [&mqtt, &sparkplug](const nlohmann::json &stats) {
        if (mqtt)
            mqtt->publishStats(stats);
        if (sparkplug)
            sparkplug->publishStats(stats);
    };
    std::string failure;
    if (mqtt && !mqtt->start(failure))
        return setupFailure("mqtt: " + failure);
    if (sparkplug && !sparkplug->start(failure))
        return setupFailure("sparkplug: " + failure);
    CycleStats stats(publishStats);

    std::unique_ptr<HttpSide> http;
    if (config.http.enabled) {
        http = std::make_unique<HttpSide>(config, cache, tracker, tags);
        http->setSources({config.modbus.enabled ? &requests : nullptr, modbus.get(), mqtt.get()});
        if (!http->start(failure))
            return setupFailure(failure);
        std::printf("http %s:%d\n", listenText(config.http.listen).c_str(), http->port());
        std::fflush(stdout);
    }
    cache.setChangeListener([&mqtt, &sparkplug, &http](int tag, const TagValue &value) {
        if (mqtt)
            mqtt->publishTag(tag, value);
        if (sparkplug)
            sparkplug->publishTag(tag, value);
        if (http)
            http->tagUpdated(tag, value);
    });

    LogReport report;
    report.started({driver->path(), link->description(), config.driver.framing, tags.size()});
    SessionSettings session = sessionSettings(config.driver, config.link, config.timing);
    session.loop.cycles.reset();
    session.loop.exchanges.reset();
    session.loop.reportCycles = false;
    session.loop.tagStations = tagStations;
    // The tracker hands the queued writes over before each request and hears of every result;
    // the cache hears of every finished read.
    session.loop.observers = {&tracker, &cache, &stats};
    if (mqtt)
        session.loop.observers.push_back(mqtt.get());
    if (http) { // its figures first, then the side that shows them
        session.loop.observers.push_back(&http->metrics());
        session.loop.observers.push_back(http.get());
    }
    if (sparkplug)
        session.loop.observers.push_back(sparkplug.get());
    PendingWork none; // the tracker keeps the books of the writes
    ExchangeLoop loop(lists, *link, tags, none, report, nullptr, session.loop);
    notifyReady("polling " + std::to_string(tags.size()) + " tags");
    const ExchangeSummary summary = loop.run();
    notifyStopping();
    logLine(LogLevel::Info, "stopping");
    // Writes still waiting get their answer (timeout) at once, so that no Modbus client
    // thread or set result holds up the stop; then the servers end.
    tracker.stop();
    if (modbus)
        modbus->stop();
    if (http)
        http->stop();
    if (mqtt) {
        mqtt->finish(cache.values());
        mqtt->stop();
    }
    if (sparkplug)
        sparkplug->stop();
    report.finished(summary);
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    CLI::App app("Polls one controller line through the driver library and serves its tags\n"
                 "over Modbus TCP and MQTT, as one configuration file says.",
                 "jetter-gateway");
    std::string configPath;
    bool checkOnly = false;
    app.add_option("--config", configPath, "The configuration file (TOML)")->required();
    app.add_flag("--check-config", checkOnly,
                 "Check the configuration, print the resolved mapping and exit (0, or 2 with "
                 "each error's file, line and field)");
    app.set_version_flag("--version", std::string("jetter-gateway ") + JETTER_VERSION_STRING);
    app.footer("Exit status: 0 after a clean stop (SIGTERM or SIGINT) or a good --check-config,\n"
               "2 for a usage, configuration or set-up error.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &error) {
        const int status = app.exit(error);
        return status == 0 ? 0 : kExitSetupError;
    }

    GatewayConfig config;
    std::vector<ConfigError> errors = loadGatewayConfig(configPath, config);
    if (errors.empty() && checkOnly)
        errors = startProblems(config);
    for (const ConfigError &error : errors)
        std::fprintf(stderr, "%s\n", error.text().c_str());
    if (!errors.empty())
        return kExitSetupError;
    if (checkOnly) {
        printMapping(config);
        return 0;
    }
    return run(config);
}
