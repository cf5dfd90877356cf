// SPDX-License-Identifier: MIT
#include "gateway/http/api_json.h"

#include "gateway/http/engineering_view.h"
#include "hostcore/report/utc_time.h"

namespace {
using nlohmann::json;

// Turns tag values and the line's snapshot into the JSON records of the HTTP API. tagsJson walks
// the configured tags and their values by index and has tagJson build each record, with rawJson
// giving null before a good read, a bare number for a single element and an array for several.
// lineJson renders the link and the stations through stateJson, so both have the same shape. The
// functions only read their arguments and return new JSON.
json rawJson(const GatewayTag &tag, const TagValue &value)
{
    if (!value.lastGood || value.values.empty())
        return nullptr;
    return tag.tag.count == 1 ? json(value.values.front()) : json(value.values);
}

json stateJson(const char *word, WallClock::time_point since, const QString &reason)
{
    return {{"state", word},
            {"since", utcTimeText(since).toStdString()},
            {"reason", reason.toUtf8().toStdString()}};
}
} // namespace

json tagJson(int index, const GatewayTag &tag, const TagValue &value, const TagFigures &figures,
             WallClock::time_point now)
{
    const EngineeringView view = engineeringView(tag, value);
    const QualityEntry &quality = qualityEntry(value.quality);
    // Stays null until there has been a good read; an age of 0 would claim a fresh value.
    json age = nullptr;
    if (value.lastGood)
        age = std::chrono::duration_cast<std::chrono::milliseconds>(now - *value.lastGood).count();
    return {
        {"index", index},
        {"name", tag.tag.name.toStdString()},
        {"type", tag.tag.dataType},
        {"address", tag.tag.address},
        {"count", tag.tag.count},
        {"writable", tag.writable},
        {"raw", rawJson(tag, value)},
        {"value", view.value},
        {"unit", tag.unit},
        {"description", tag.description},
        {"quality", quality.word},
        {"qualityText", quality.pageWord},
        {"lastGood",
         value.lastGood ? json(utcTimeText(*value.lastGood).toStdString()) : json(nullptr)},
        {"ageMs", age},
        {"figures",
         {{"frames", figures.frames}, {"retries", figures.retries}, {"givenUp", figures.givenUp}}}};
}

json tagsJson(const GatewayConfig &config, const std::vector<TagValue> &values,
              const LineSnapshot &line)
{
    // Taken once, so that the ages in one answer all count to the same moment.
    const WallClock::time_point now = WallClock::now();
    json tags = json::array();
    // The index ties configuration, value and figures together, so the three must be in the same
    // order. The shorter of the first two ends the loop; a tag the snapshot has no figures for yet
    // gets default ones.
    for (std::size_t i = 0; i < values.size() && i < config.tags.size(); ++i)
        tags.push_back(tagJson(static_cast<int>(i), config.tags[i], values[i],
                               i < line.tags.size() ? line.tags[i] : TagFigures(), now));
    return tags;
}

json lineJson(const LineSnapshot &line)
{
    // Starting from an object makes a line without stations read {} and not null.
    json stations = json::object();
    for (const StationState &station : line.stations)
        stations[std::to_string(station.station)] =
            stateJson(stationWord(station.condition), station.since, station.reason);
    json givenUp = json::object();
    for (const auto &[reason, count] : line.givenUp)
        givenUp[reason] = count;
    return {{"link", stateJson(linkWord(line.link.condition), line.link.since, line.link.reason)},
            {"stations", stations},
            {"cycles", line.cycles},
            {"cycleMs", line.lastCycleSeconds * 1000},
            {"exchanges", line.exchanges},
            {"good", line.good},
            {"retries", line.retries},
            {"givenUp", givenUp},
            {"lateBytes", line.lateBytes},
            {"reconnects", line.reconnects}};
}
