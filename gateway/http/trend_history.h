// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_HTTP_TREND_HISTORY_H
#define JETTER_GATEWAY_HTTP_TREND_HISTORY_H

// The trends the status page draws: the cycle time and every tag's first value, over the last
// history_s seconds, in at most history_points points. A point is taken at a cycle's end, at
// most one every history_s / history_points (so 600 s in 6000 points: one every 100 ms); the
// oldest goes when the ring is full or older than history_s. A tag's point is null while its
// value is not good, so that the chart shows a gap rather than an old number. Memory: the
// points times (the tags and two) numbers, fixed by the configuration.

#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

class TrendHistory {
public:
    using WallClock = std::chrono::system_clock;

    TrendHistory(std::size_t tags, int historySeconds, int historyPoints);

    // At a cycle's end; values in the order of the tags (none: not good). False when the point
    // was not taken (too soon after the last).
    bool add(WallClock::time_point at, double cycleMs,
             const std::vector<std::optional<double>> &values);

    // Whether a point at `at` would be taken.
    bool due(WallClock::time_point at) const;

    // {"t": [ms since the epoch...], "cycleMs": [...], "tags": [[...] a tag]}
    nlohmann::json json() const;
    std::size_t size() const;

private:
    struct Point {
        std::int64_t ms;
        double cycleMs;
        std::vector<std::optional<double>> values;
    };

    static std::int64_t msOf(WallClock::time_point at);

    std::size_t tags_;
    std::chrono::milliseconds span_;
    std::chrono::milliseconds spacing_;
    std::size_t capacity_;
    mutable std::mutex mutex_;
    std::deque<Point> points_;
};

#endif
