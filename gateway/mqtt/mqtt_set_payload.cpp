// SPDX-License-Identifier: MIT
#include "gateway/mqtt/mqtt_set_payload.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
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

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string trimmed(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// One bit from a JSON element: a boolean, 0 or 1, or one of the words.
bool readBit(const nlohmann::json &element, std::int64_t &value)
{
    if (element.is_boolean()) {
        value = element.get<bool>() ? 1 : 0;
        return true;
    }
    if (element.is_number_integer()) {
        value = element.get<std::int64_t>();
        return value == 0 || value == 1;
    }
    if (!element.is_string())
        return false;
    const std::string word = lowered(element.get<std::string>());
    if (word == "on" || word == "true" || word == "1")
        value = 1;
    else if (word == "off" || word == "false" || word == "0")
        value = 0;
    else
        return false;
    return true;
}

// One number from a JSON element: a number, or a string that is one whole.
bool readNumber(const nlohmann::json &element, double &value)
{
    if (element.is_number()) {
        value = element.get<double>();
    } else if (element.is_string()) {
        const std::string text = trimmed(element.get<std::string>());
        if (text.empty())
            return false;
        char *end = nullptr;
        value = std::strtod(text.c_str(), &end);
        if (end != text.c_str() + text.size())
            return false;
    } else {
        return false;
    }
    return std::isfinite(value);
}

// The payload as JSON, or a bare word (ON, OFF) taken as the JSON string it means.
nlohmann::json documentOf(const std::string &payload)
{
    nlohmann::json document = nlohmann::json::parse(payload, nullptr, false);
    if (document.is_discarded()) {
        const std::string word = trimmed(payload);
        if (!word.empty() && word.find_first_of("[]{}\",") == std::string::npos)
            return nlohmann::json(word);
    }
    return document;
}

// Each element of an array, or the one value, read by `one`; refused with `reason` at the first
// that is not of the form.
template <typename T, typename Read>
bool readElements(const nlohmann::json &document, std::vector<T> &values, Read one)
{
    const auto readOne = [&](const nlohmann::json &element) {
        T value{};
        if (!one(element, value))
            return false;
        values.push_back(value);
        return true;
    };
    if (!document.is_array())
        return readOne(document);
    if (document.empty())
        return false;
    for (const auto &element : document) {
        if (!readOne(element)) {
            values.clear();
            return false;
        }
    }
    return true;
}

// A payload of one value or an array, each element read by `one`; refused with `reason`.
template <typename Result, typename Read>
Result readPayload(const std::string &payload, Read one, const char *reason)
{
    const nlohmann::json document = documentOf(payload);
    Result result;
    result.ok = !document.is_discarded() && readElements(document, result.values, one);
    if (!result.ok)
        result.reason = reason;
    return result;
}

} // namespace

SetPayload readBitSetPayload(const std::string &payload)
{
    return readPayload<SetPayload>(
        payload, readBit, "payload is not ON, OFF, true, false, 1 or 0 (or an array of them)");
}

SetNumbers readNumberSetPayload(const std::string &payload)
{
    return readPayload<SetNumbers>(payload, readNumber,
                                   "payload is not a number (or an array of numbers)");
}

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
