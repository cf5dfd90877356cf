// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_HTTP_ENGINEERING_VIEW_H
#define JETTER_GATEWAY_HTTP_ENGINEERING_VIEW_H

// A tag's value as an operator reads it: in its engineering unit (tags/engineering_value.h),
// beside the raw number the controller holds. The one place where the HTTP side asks for it.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "gateway/config/gateway_config.h"
#include "gateway/tags/engineering_value.h"
#include "hostcore/tags/tag_value.h"

struct EngineeringView {
    nlohmann::json value = nullptr; // a number, an array for several elements, or null
    std::optional<double> first;    // the first element, for the trends
};

inline EngineeringView engineeringView(const GatewayTag &tag, const TagValue &value)
{
    EngineeringView view;
    if (!value.lastGood || value.values.empty())
        return view;
    const auto scaled = [&tag](std::int32_t raw) {
        const double engineering = engineeringFromRaw(raw, tag.scaling);
        // Whole numbers stay integers in the JSON: 1234, not 1234.0.
        return tag.scaling.identity() ? nlohmann::json(raw) : nlohmann::json(engineering);
    };
    if (tag.tag.count == 1) {
        view.value = scaled(value.values.front());
    } else {
        view.value = nlohmann::json::array();
        for (const std::int32_t raw : value.values)
            view.value.push_back(scaled(raw));
    }
    view.first = engineeringFromRaw(value.values.front(), tag.scaling);
    return view;
}

#endif
