// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_SPARKPLUG_SPARKPLUG_PAYLOAD_H
#define JETTER_GATEWAY_SPARKPLUG_SPARKPLUG_PAYLOAD_H

// A tag as a Sparkplug B metric: its datatype, its value, the time of the read that gave it,
// and, for a value that is not good, the Quality property hosts read:
//
// | tag                              | datatype           | value field                  |
// |----------------------------------|--------------------|------------------------------|
// | bit type 0-2, one element        | Boolean (11)       | boolean_value                |
// | word type 3-8, one element       | Int32 (3)          | int_value, the value's bits  |
// | word type, format "unsigned"     | Int64 (4)          | long_value, 0 to 4294967295  |
// | bit type, several elements       | BooleanArray (32)  | bytes_value: count (4 bytes, |
// |                                  |                    | little-endian), bits packed  |
// | word type, several elements      | Int32Array (24)    | bytes_value, little-endian   |
// | word type, several, "unsigned"   | Int64Array (25)    | bytes_value, little-endian   |
// | word type with a scale or offset | Double (10)        | double_value, the            |
// |                                  |                    | engineering value            |
// | the same, several elements       | DoubleArray (31)   | bytes_value, little-endian   |
//
// | quality    | Quality property (Int32) | value                                        |
// |------------|--------------------------|----------------------------------------------|
// | good       | none (good is implied)   | the value                                    |
// | uncertain  | 500 (STALE)              | the value read while the line was in doubt   |
// | stale      | 500 (STALE)              | the last good value                          |
// | given up   | 0 (BAD)                  | the last good value, or null                 |
// | never read | 0 (BAD)                  | null (is_null)                               |
//
// The metric's timestamp is that of the last good read; a value never read carries the time
// it is published.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gateway/config/gateway_config.h"
#include "gateway/sparkplug/sparkplug_b.pb.h"
#include "hostcore/tags/tag_value.h"

namespace sparkplug {
using Payload = jetter::sparkplug::Payload;
using Metric = jetter::sparkplug::Payload::Metric;

enum Datatype : std::uint32_t {
    kInt32 = 3,
    kInt64 = 4,
    kFloat = 9,
    kDouble = 10,
    kBoolean = 11,
    kString = 12,
    kInt32Array = 24,
    kInt64Array = 25,
    kFloatArray = 30,
    kDoubleArray = 31,
    kBooleanArray = 32,
};

// The Quality property's codes.
enum QualityCode : std::int32_t { kBad = 0, kGood = 192, kStale = 500 };

constexpr char kQualityKey[] = "Quality";
constexpr char kUnitKey[] = "engUnit";

std::uint32_t tagDatatype(const GatewayTag &tag);
std::int32_t qualityCode(ValueQuality quality);

// Milliseconds since 1970 (UTC).
std::uint64_t epochMs(WallClock::time_point at);

// The tag's value, time and quality into the metric (its name, alias and datatype are the
// caller's). `nowMs` stands in for the read's time of a value never read.
void setTagValue(Metric &metric, const GatewayTag &tag, const TagValue &value, std::uint64_t nowMs);

// A string property (the unit of a tag).
void addStringProperty(Metric &metric, const std::string &key, const std::string &text);

// The raw values a command metric asks to write to the tag, each as the tag's elements take it
// (bits 0 or 1, words as signed or unsigned 32-bit numbers, a scaled tag's engineering values
// turned raw and checked against what its wire carries); none, with the reason, when the
// metric carries no value the tag can take (a fraction, a string, broken array bytes).
std::optional<std::vector<std::int64_t>> commandValues(const Metric &metric, const GatewayTag &tag,
                                                       WireFraming framing, std::string &problem);
} // namespace sparkplug

#endif
