// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MQTT_TAG_PAYLOAD_H
#define JETTER_GATEWAY_MQTT_TAG_PAYLOAD_H

// A tag's value as MQTT carries it: {"value": 1234, "quality": "good", "time":
// "2026-12-30T10:49:00.123Z"}; an array for a tag of several elements; value and time null
// before the first good read. Quality words and time as jetter-host's JSON report has them.

#include <nlohmann/json.hpp>

#include "gateway/config/gateway_config.h"
#include "hostcore/tags/tag_value.h"
#include "hostcore/work/host_tag.h"

nlohmann::json tagPayload(const HostTag &tag, const TagValue &value);

// The gateway's tag: as above while it is scaled by 1 and 0, has no unit, names no station and
// its bits are numbers; else `value` is the engineering value (a bit true or false with
// BitForm::Bool), with `raw` (when scaled), `unit` and `station` (when named) beside it:
// {"value": 12.5, "raw": 125, "unit": "bar", "station": 2, "quality": "good", "time": ...}.
// `station`: the tag's, on a line of several stations or when the tag names it.
nlohmann::json tagPayload(const GatewayTag &tag, const TagValue &value, BitForm bits,
                          std::optional<std::int32_t> station = std::nullopt);

#endif
