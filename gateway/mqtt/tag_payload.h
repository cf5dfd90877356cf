// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MQTT_TAG_PAYLOAD_H
#define JETTER_GATEWAY_MQTT_TAG_PAYLOAD_H

// A tag's value as MQTT carries it: {"value": 1234, "quality": "good", "time":
// "2026-12-30T10:49:00.123Z"}; an array for a tag of several elements; value and time null
// before the first good read. Quality words and time as jetter-host's JSON report has them.

#include <nlohmann/json.hpp>

#include "hostcore/tags/tag_value.h"
#include "hostcore/work/host_tag.h"

nlohmann::json tagPayload(const HostTag &tag, const TagValue &value);

#endif
