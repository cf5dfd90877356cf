// SPDX-License-Identifier: MIT
#include "gateway/http/line_metrics.h"

// Turns the exchange loop's observer calls into running totals in one struct, which snapshot()
// copies whole under the lock. sending() notes which tag's frame is out and the answered() after
// it charges a retry or give-up to that tag, so the two must come in that order. inFlight_ and
// cycleStart_ are set outside the lock, as the observer calls share one thread.
const char *giveUpReason(int code)
{
    // From 100 up, 100 is taken off first: 145 becomes 45 and gives "no-reply", as 45 itself does,
    // while 160 becomes 60 and gives "other".
    const int group = code >= 100 ? code - 100 : code;
    if (group >= 11 && group <= 22)
        return "content-rejected";
    if (group >= 41 && group <= 52)
        return "no-reply";
    if (group >= 71 && group <= 82)
        return "wrong-length";
    return "other";
}

LineMetrics::LineMetrics(const std::vector<HostTag> &tags)
{
    figures_.tags.resize(tags.size());
    // The extra slot takes cycles longer than the last bound.
    figures_.cycleBuckets.assign(kCycleBounds.size() + 1, 0);
    for (std::size_t i = 0; i < tags.size(); ++i)
        tagIndex_.emplace(tags[i].name.toStdString(), static_cast<int>(i));
}

LineSnapshot LineMetrics::snapshot() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return figures_;
}

TagFigures LineMetrics::tagFigures(int tag) const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    // A negative tag becomes a huge index here, so the range test below answers it with zeros.
    const auto index = static_cast<std::size_t>(tag);
    return index < figures_.tags.size() ? figures_.tags[index] : TagFigures();
}

void LineMetrics::sending(const RequestFrame &request)
{
    const auto found = tagIndex_.find(request.var.name.toStdString());
    // A variable that is no configured tag gets -1: its exchange counts in the line's totals only.
    inFlight_ = found == tagIndex_.end() ? -1 : found->second;
    const std::lock_guard<std::mutex> lock(mutex_);
    if (inFlight_ >= 0)
        ++figures_.tags[static_cast<std::size_t>(inFlight_)].frames;
}

void LineMetrics::answered(const QByteArray &, const ExchangeResult &result)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    ++figures_.exchanges;
    TagFigures *tag =
        inFlight_ >= 0 ? &figures_.tags[static_cast<std::size_t>(inFlight_)] : nullptr;
    switch (result.kind) {
    case ResultKind::Good:
        ++figures_.good;
        break;
    case ResultKind::Retry:
        ++figures_.retries;
        if (tag != nullptr)
            ++tag->retries;
        break;
    case ResultKind::GivenUp:
        ++figures_.givenUp[giveUpReason(result.code)];
        if (tag != nullptr)
            ++tag->givenUp;
        break;
    }
}

void LineMetrics::lateBytesDropped(std::size_t bytes)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    figures_.lateBytes += bytes;
}

void LineMetrics::linkReopened()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    ++figures_.reconnects;
}

void LineMetrics::cycleEnded()
{
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - cycleStart_).count();
    cycleStart_ = now;
    // Stops at the first bound not below the time: 0.03 s passes 0.005, 0.01 and 0.025 and lands
    // in bucket 3 (0.05); exactly 0.05 lands there too.
    std::size_t bucket = 0;
    while (bucket < kCycleBounds.size() && seconds > kCycleBounds[bucket])
        ++bucket;
    const std::lock_guard<std::mutex> lock(mutex_);
    ++figures_.cycles;
    figures_.lastCycleSeconds = seconds;
    figures_.cycleSecondsSum += seconds;
    ++figures_.cycleBuckets[bucket];
}

void LineMetrics::lineChanged(const LineState &line)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    figures_.link = line.link();
    figures_.stations = line.stations();
}
