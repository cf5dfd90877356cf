// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_SERVICE_TAG_PAYLOAD_H
#define JETTER_GATEWAY_SERVICE_TAG_PAYLOAD_H

// A tag's value as MQTT carries it: {"value": 1234, "quality": "good", "time":
// "2026-12-30T10:49:00.123Z"}; an array for a tag of several elements; value and time null
// before the first good read. Quality words and time as jetter-host's JSON report has them.

#include <nlohmann/json.hpp>

#include "driverapi/host_tag.h"
#include "exchange/tag_value.h"

nlohmann::json tagPayload(const HostTag &tag, const TagValue &value);

#endif
