// SPDX-License-Identifier: MIT
#include "gateway/http/trend_history.h"

// Keeps the trend points in a deque, oldest first, behind one lock. The spacing is worked out in
// milliseconds, so 600 s in 6000 points gives 100; historyPoints must not be 0, as it divides.
// add() drops old points before it appends, and json() turns the rows into one array per tag.
TrendHistory::TrendHistory(std::size_t tags, int historySeconds, int historyPoints)
    : tags_(tags), span_(std::chrono::seconds(historySeconds)),
      spacing_(std::chrono::milliseconds(1000LL * historySeconds / historyPoints)),
      capacity_(static_cast<std::size_t>(historyPoints))
{
}

std::int64_t TrendHistory::msOf(WallClock::time_point at)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

bool TrendHistory::due(WallClock::time_point at) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return points_.empty() || msOf(at) - points_.back().ms >= spacing_.count();
}

bool TrendHistory::add(WallClock::time_point at, double cycleMs,
                       const std::vector<std::optional<double>> &values)
{
    const std::int64_t ms = msOf(at);
    const std::lock_guard<std::mutex> lock(mutex_);
    // Repeats the test of due(), whose lock is already released by the time a caller gets here.
    if (!points_.empty() && ms - points_.back().ms < spacing_.count())
        return false;
    // Makes room before the append, so the size never passes the capacity.
    while (!points_.empty() &&
           (points_.size() >= capacity_ || ms - points_.front().ms > span_.count()))
        points_.pop_front();
    Point point{ms, cycleMs, values};
    // Pads a short list with empty values, since json() reads tags_ entries from every point
    // without checking.
    point.values.resize(tags_);
    points_.push_back(std::move(point));
    return true;
}

nlohmann::json TrendHistory::json() const
{
    nlohmann::json times = nlohmann::json::array();
    nlohmann::json cycles = nlohmann::json::array();
    std::vector<nlohmann::json> tags(tags_, nlohmann::json::array());
    // Held for the whole walk, so that all arrays have the same length and one index means one
    // point throughout.
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const Point &point : points_) {
        times.push_back(point.ms);
        cycles.push_back(point.cycleMs);
        for (std::size_t i = 0; i < tags_; ++i)
            tags[i].push_back(point.values[i] ? nlohmann::json(*point.values[i])
                                              : nlohmann::json(nullptr));
    }
    return {{"t", times}, {"cycleMs", cycles}, {"tags", tags}};
}

std::size_t TrendHistory::size() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return points_.size();
}
