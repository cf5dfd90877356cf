// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_LINE_STATE_H
#define JETTER_HOSTCORE_EXCHANGE_LINE_STATE_H

// The state of the line the exchange loop polls, in plain words that every output shares:
//
// | what    | word   | when                                                              |
// |---------|--------|-------------------------------------------------------------------|
// | link    | up     | the link to the line is open                                      |
// |         | down   | it is not open: lost, or not opened yet                           |
// | station | up     | its last exchange was answered well                               |
// |         | silent | a reply of it timed out, and it has not answered well since       |
// |         | down   | the link is down, or nothing has been exchanged with it yet       |
//
// Each state keeps when it began (UTC) and why. A reply of the wrong length changes no
// station's state: the station answered, but not well.

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "hostcore/tags/tag_value.h"

enum class LinkCondition { Up, Down };
enum class StationCondition { Up, Silent, Down };

const char *linkWord(LinkCondition condition);
const char *stationWord(StationCondition condition);

struct LinkState {
    LinkCondition condition = LinkCondition::Down;
    WallClock::time_point since;
    QString reason;
};

struct StationState {
    int station = 0;
    StationCondition condition = StationCondition::Down;
    WallClock::time_point since;
    QString reason;
};

class LineState {
public:
    // Each returns true when the state changed.
    bool linkUp(WallClock::time_point at, const QString &reason);
    bool linkDown(WallClock::time_point at, const QString &reason);
    bool answered(int station, WallClock::time_point at)
    {
        // As a rule the station that answered last answers again: nothing changes.
        return answeredLast_ == station ? false : answeredAnew(station, at);
    }
    bool timedOut(int station, WallClock::time_point at, const QString &reason);
    // A station known before its first exchange (the tags' own): down until then.
    void watch(int station, WallClock::time_point at);

    const LinkState &link() const { return link_; }
    // As the outputs show it: down while the link is down.
    StationState station(int station) const;
    // Every station watched or exchanged with, by number.
    std::vector<StationState> stations() const;

private:
    bool answeredAnew(int station, WallClock::time_point at);

    LinkState link_;
    std::map<int, StationState> stations_; // their own state, whatever the link's
    std::optional<int> answeredLast_;      // a station that is up: the last one that answered
};

// What a log tells of the stations: one that falls silent, and one that answers again after
// a silence it told of (the link's own changes are told as link events). A line that drops a
// reply now and then would fill the log: the first silence of a station is told, then one in
// a hundred, with their count.
struct StationNewsItem {
    StationState state;
    std::uint64_t silences = 0; // of this station so far
};

class StationNews {
public:
    // The stations with news to tell since the last call.
    std::vector<StationNewsItem> since(const LineState &line);

private:
    struct Known {
        StationCondition condition = StationCondition::Down;
        std::uint64_t silences = 0;
        bool toldSilent = false;
    };
    std::map<int, Known> known_;
};

#endif
