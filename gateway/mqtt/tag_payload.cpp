// SPDX-License-Identifier: MIT
#include "gateway/mqtt/tag_payload.h"

#include <cmath>
#include <functional>

#include "hostcore/driverapi/data_types.h"
#include "hostcore/report/utc_time.h"

// Builds the JSON of a tag in two layers. The HostTag form gives value, quality and time from the
// raw values; the GatewayTag form starts from that object, adds station, unit and raw where they
// apply, and replaces the value with booleans or engineering numbers.
nlohmann::json tagPayload(const HostTag &tag, const TagValue &value)
{
    nlohmann::json values = nullptr;
    if (value.lastGood && !value.values.empty())
        values =
            tag.count == 1 ? nlohmann::json(value.values.front()) : nlohmann::json(value.values);
    return {{"value", values},
            {"quality", qualityName(value.quality)},
            {"time", value.lastGood ? nlohmann::json(utcTimeText(*value.lastGood).toStdString())
                                    : nlohmann::json(nullptr)}};
}

namespace {
// Whole engineering values stay JSON integers, as raw ones are.
nlohmann::json engineeringJson(double value)
{
    // 12.0 goes out as 12, while 12.5 stays a double. The bound is 2^53, which keeps the cast
    // within 64 bits; infinity fails it, and NaN fails the first comparison.
    if (value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
        return static_cast<std::int64_t>(value);
    return value;
}

nlohmann::json elements(const std::vector<std::int32_t> &values, int count,
                        const std::function<nlohmann::json(std::int32_t)> &one)
{
    // front() needs a value to be there; the caller returns before this when there is none.
    if (count == 1)
        return one(values.front());
    nlohmann::json all = nlohmann::json::array();
    for (const std::int32_t value : values)
        all.push_back(one(value));
    return all;
}
} // namespace

nlohmann::json tagPayload(const GatewayTag &tag, const TagValue &value, BitForm bits,
                          std::optional<std::int32_t> station)
{
    const bool isBit = isBitType(tag.tag.dataType);
    const bool asBool = isBit && bits == BitForm::Bool;
    nlohmann::json payload = tagPayload(tag.tag, value);
    if (tag.scaling.identity() && tag.unit.empty() && !station && !asBool)
        return payload;
    if (station)
        payload["station"] = *station;
    if (!tag.unit.empty())
        payload["unit"] = tag.unit;
    const bool good = value.lastGood && !value.values.empty();
    // Copied before `value` is replaced below, as it still holds the raw number or array. Without
    // a good read both are null.
    if (!tag.scaling.identity())
        payload["raw"] = payload["value"];
    if (!good)
        return payload;
    // Bool form wins over scaling: a scaled bit tag gets true or false here, with its number still
    // in `raw`.
    if (asBool)
        payload["value"] = elements(value.values, tag.tag.count,
                                    [](std::int32_t bit) { return nlohmann::json(bit != 0); });
    else if (!tag.scaling.identity())
        payload["value"] = elements(value.values, tag.tag.count, [&](std::int32_t raw) {
            return engineeringJson(engineeringFromRaw(raw, tag.scaling));
        });
    return payload;
}
