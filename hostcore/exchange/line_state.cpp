// SPDX-License-Identifier: MIT
#include "hostcore/exchange/line_state.h"

namespace {
bool change(StationState &state, StationCondition condition, WallClock::time_point at,
            const QString &reason)
{
    // A repeated condition keeps its first time and reason: a station silent since 10:00 that
    // times out again at 10:05 still shows 10:00.
    if (state.condition == condition)
        return false;
    state.condition = condition;
    state.since = at;
    state.reason = reason;
    return true;
}
} // namespace

const char *linkWord(LinkCondition condition)
{
    return condition == LinkCondition::Up ? "up" : "down";
}

const char *stationWord(StationCondition condition)
{
    switch (condition) {
    case StationCondition::Up:
        return "up";
    case StationCondition::Silent:
        return "silent";
    case StationCondition::Down:
        break;
    }
    return "down";
}

bool LineState::linkUp(WallClock::time_point at, const QString &reason)
{
    if (link_.condition == LinkCondition::Up)
        return false;
    link_ = {LinkCondition::Up, at, reason};
    return true;
}

bool LineState::linkDown(WallClock::time_point at, const QString &reason)
{
    // The first reason stays: a link that cannot be opened again is still down for it.
    if (link_.condition == LinkCondition::Down && !link_.reason.isEmpty())
        return false;
    // Reached from Up, or from the initial Down with its empty reason, so the first failure to
    // open is recorded although the condition stays the same.
    link_ = {LinkCondition::Down, at, reason};
    return true;
}

void LineState::watch(int station, WallClock::time_point at)
{
    // A known station keeps its entry, so watching it again never resets its state or time.
    if (stations_.count(station) == 0)
        stations_[station] = {station, StationCondition::Down, at,
                              QStringLiteral("not reached yet")};
}

bool LineState::answeredAnew(int station, WallClock::time_point at)
{
    answeredLast_ = station;
    watch(station, at);
    return change(stations_[station], StationCondition::Up, at, QStringLiteral("answered"));
}

bool LineState::timedOut(int station, WallClock::time_point at, const QString &reason)
{
    // answered() returns early for the station remembered here. Without the reset, its next good
    // reply would be skipped and it would stay silent.
    if (answeredLast_ == station)
        answeredLast_.reset();
    watch(station, at);
    return change(stations_[station], StationCondition::Silent, at, reason);
}

StationState LineState::station(int station) const
{
    const auto found = stations_.find(station);
    StationState state = found != stations_.end()
                             ? found->second
                             : StationState{station, StationCondition::Down, link_.since,
                                            QStringLiteral("not reached yet")};
    // The link's state is laid over a copy, so the stored state shows again once the link is up.
    // The later start counts: silent since 10:00 with the link lost at 10:05 reads as down since
    // 10:05.
    if (link_.condition == LinkCondition::Down) {
        state.condition = StationCondition::Down;
        if (link_.since > state.since)
            state.since = link_.since;
        state.reason = QStringLiteral("link down: %1").arg(link_.reason);
    }
    return state;
}

std::vector<StationState> LineState::stations() const
{
    std::vector<StationState> all;
    for (const auto &entry : stations_)
        all.push_back(station(entry.first));
    return all;
}

std::vector<StationNewsItem> StationNews::since(const LineState &line)
{
    constexpr std::uint64_t kTellEvery = 100;
    std::vector<StationNewsItem> news;
    for (const StationState &station : line.stations()) {
        Known &known = known_[station.station];
        const StationCondition before = known.condition;
        // Down is passed over without being remembered, so a station silent both before and after
        // a link loss does not count a second silence.
        if (station.condition == StationCondition::Down || station.condition == before)
            continue;
        known.condition = station.condition;
        if (station.condition == StationCondition::Silent) {
            ++known.silences;
            // Silences 1, 100, 200 and so on are told. The flag lasts until the next silence, so
            // the answer that ends silence 2 goes untold as well.
            known.toldSilent = known.silences == 1 || known.silences % kTellEvery == 0;
            if (known.toldSilent)
                news.push_back({station, known.silences});
        } else if (before == StationCondition::Silent && known.toldSilent) {
            // A first answer after Down is no news; only the end of a told silence is, with the
            // count that silence had.
            news.push_back({station, known.silences});
        }
    }
    return news;
}
