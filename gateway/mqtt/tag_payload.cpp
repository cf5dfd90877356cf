// SPDX-License-Identifier: MIT
#include "gateway/mqtt/tag_payload.h"

#include "hostcore/report/utc_time.h"

nlohmann::json tagPayload(const HostTag &tag, const TagValue &value)
{
    nlohmann::json values = nullptr;
    if (value.lastGood && !value.values.empty())
        values = tag.count == 1 ? nlohmann::json(value.values.front()) : nlohmann::json(value.values);
    return {{"value", values},
            {"quality", qualityName(value.quality)},
            {"time", value.lastGood ? nlohmann::json(utcTimeText(*value.lastGood).toStdString())
                                    : nlohmann::json(nullptr)}};
}
