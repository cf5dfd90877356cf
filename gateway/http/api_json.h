// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_HTTP_API_JSON_H
#define JETTER_GATEWAY_HTTP_API_JSON_H

// The JSON of /api/tags, /api/line and of the events that carry the same records:
//
//   tag   {"index": 0, "name": "speed", "type": 6, "address": 500, "count": 1,
//          "writable": true, "raw": 1234, "value": 123.4, "unit": "rpm", "description": "",
//          "quality": "good",
//          "qualityText": "good", "lastGood": "2027-01-01T10:49:00.123Z", "ageMs": 12,
//          "figures": {"frames": 10, "retries": 0, "givenUp": 0}}
//   line  {"link": {"state", "since", "reason"}, "stations": {"1": {...}}, "cycles",
//          "cycleMs", "exchanges", "good", "retries", "givenUp": {"no-reply": 1, ...},
//          "lateBytes", "reconnects"}
//
// "raw" and "value" are null (and "lastGood", "ageMs" too) before the first good read; a value
// that is not good keeps its last good read's numbers with its quality beside them, as MQTT
// shows it. "value" is the engineering value (raw x scale + offset), the raw one when the tag
// has no scaling. qualityText is the page's word of the quality table.

#include <nlohmann/json.hpp>

#include <vector>

#include "gateway/config/gateway_config.h"
#include "gateway/http/line_metrics.h"
#include "hostcore/tags/tag_value.h"

nlohmann::json tagJson(int index, const GatewayTag &tag, const TagValue &value,
                       const TagFigures &figures, WallClock::time_point now);
nlohmann::json tagsJson(const GatewayConfig &config, const std::vector<TagValue> &values,
                        const LineSnapshot &line);
nlohmann::json lineJson(const LineSnapshot &line);

#endif
