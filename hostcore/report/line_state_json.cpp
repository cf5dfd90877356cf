// SPDX-License-Identifier: MIT
#include "hostcore/report/line_state_json.h"

#include "hostcore/report/utc_time.h"

namespace {
using nlohmann::json;

// Turns the state of the line into JSON in two depths: state, since and reason for the link and
// each station, or the state words alone. Both forms key a station by its number as text, and both
// leave the choice of words to linkWord() and stationWord().
json detail(const char *word, WallClock::time_point since, const QString &reason)
{
    return {{"state", word},
            {"since", utcTimeText(since).toStdString()},
            {"reason", reason.toUtf8().toStdString()}};
}
} // namespace

json lineStateJson(const LineState &line)
{
    // Starts as an empty object, because a default json is null and a line without stations would
    // then give null instead of {}.
    json stations = json::object();
    for (const StationState &station : line.stations())
        stations[std::to_string(station.station)] =
            detail(stationWord(station.condition), station.since, station.reason);
    const LinkState &link = line.link();
    return {{"link", detail(linkWord(link.condition), link.since, link.reason)},
            {"stations", std::move(stations)}};
}

json lineWordsJson(const LineState &line)
{
    json stations = json::object();
    for (const StationState &station : line.stations())
        stations[std::to_string(station.station)] = stationWord(station.condition);
    return {{"link", linkWord(line.link().condition)}, {"stations", std::move(stations)}};
}
