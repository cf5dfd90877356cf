// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_HTTP_ENGINEERING_VIEW_H
#define JETTER_GATEWAY_HTTP_ENGINEERING_VIEW_H

// A tag's value as an operator reads it: in its engineering unit, beside the raw number the
// controller holds. The one place where the HTTP side asks for it.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "gateway/config/gateway_config.h"
#include "hostcore/tags/tag_value.h"

struct EngineeringView {
    nlohmann::json value = nullptr; // a number, an array for several elements, or null
    std::optional<double> first;    // the first element, for the trends
    std::string unit;
};

// Tags carry no scaling yet: the engineering value is the raw one, without a unit.
inline EngineeringView engineeringView(const GatewayTag &tag, const TagValue &value)
{
    EngineeringView view;
    if (!value.lastGood || value.values.empty())
        return view;
    view.value =
        tag.tag.count == 1 ? nlohmann::json(value.values.front()) : nlohmann::json(value.values);
    view.first = static_cast<double>(value.values.front());
    return view;
}

#endif
