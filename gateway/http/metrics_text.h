// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_HTTP_METRICS_TEXT_H
#define JETTER_GATEWAY_HTTP_METRICS_TEXT_H

// /metrics in the Prometheus text exposition format (version 0.0.4), every name with the
// prefix jetter_gateway_, in base units (seconds, bytes), counters ending in _total:
//
// | metric                                       | type      | labels              |
// |----------------------------------------------|-----------|---------------------|
// | exchanges_total                              | counter   |                     |
// | good_replies_total, retries_total            | counter   |                     |
// | give_ups_total                               | counter   | reason              |
// | late_bytes_dropped_total                     | counter   |                     |
// | reconnects_total                             | counter   |                     |
// | cycle_duration_seconds                       | histogram |                     |
// | last_cycle_duration_seconds                  | gauge     |                     |
// | link_up                                      | gauge     |                     |
// | station_state                                | gauge     | station, state      |
// | tags                                         | gauge     | quality             |
// | modbus_clients                               | gauge     |                     |
// | modbus_requests_total                        | counter   | function, outcome   |
// | mqtt_connected                               | gauge     |                     |
// | mqtt_messages_published_total                | counter   |                     |
// | writes_total                                 | counter   | outcome             |
// | http_connections, http_event_streams         | gauge     |                     |
//
// A side that is off (no [modbus], no [mqtt]) has no metrics of its own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gateway/http/line_metrics.h"
#include "gateway/modbus/modbus_counters.h"
#include "gateway/tags/write_outcome.h"
#include "hostcore/tags/tag_value.h"

struct MetricsInputs {
    LineSnapshot line;
    std::vector<TagValue> tags;
    const ModbusCounters *modbus = nullptr; // null: no Modbus side
    int modbusClients = 0;
    std::optional<bool> mqttConnected; // none: no MQTT side
    std::uint64_t mqttPublished = 0;
    std::vector<std::uint64_t> writes; // by WriteOutcome
    int httpConnections = 0;
    int httpStreams = 0;
};

std::string metricsText(const MetricsInputs &inputs);

#endif
