// SPDX-License-Identifier: MIT
#include "gateway/mqtt/mqtt_set_payload.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace {

SetPayload refused(std::string reason)
{
    SetPayload result;
    result.reason = std::move(reason);
    return result;
}

// One element: false with the reason when it is not an integer the tag can take.
bool readInteger(const nlohmann::json &element, std::int64_t &value, std::string &reason)
{
    if (element.is_number_integer() && !element.is_number_unsigned()) {
        value = element.get<std::int64_t>();
        return true;
    }
    if (element.is_number_unsigned()) {
        const auto unsignedValue = element.get<std::uint64_t>();
        if (unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            reason = "value out of range";
            return false;
        }
        value = static_cast<std::int64_t>(unsignedValue);
        return true;
    }
    reason = element.is_number_float() ? "value is not an integer"
                                       : "payload is not an integer or an array of integers";
    return false;
}

} // namespace

SetPayload readSetPayload(const std::string &payload)
{
    const nlohmann::json document = nlohmann::json::parse(payload, nullptr, false);
    if (document.is_discarded()) {
        return refused("payload is not JSON");
    }
    SetPayload result;
    std::int64_t value = 0;
    if (!document.is_array()) {
        if (!readInteger(document, value, result.reason)) {
            return result;
        }
        result.values.push_back(value);
    } else {
        if (document.empty()) {
            return refused("empty array");
        }
        result.values.reserve(document.size());
        for (const auto &element : document) {
            if (!readInteger(element, value, result.reason)) {
                result.values.clear();
                return result;
            }
            result.values.push_back(value);
        }
    }
    result.ok = true;
    return result;
}
