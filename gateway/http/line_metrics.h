// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_HTTP_LINE_METRICS_H
#define JETTER_GATEWAY_HTTP_LINE_METRICS_H

// The line's figures as the metrics and the API show them, counted from the exchange loop's
// side (an observer): exchanges, good replies, retries, give-ups by reason, late bytes dropped,
// reconnections, the cycle time as a histogram and as the last cycle's, the line's state, and
// each tag's own frames, retries and give-ups. Counted on the loop's thread; snapshot() from
// any thread, under the lock.

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostcore/exchange/exchange_observer.h"
#include "hostcore/work/host_tag.h"

struct TagFigures {
    std::uint64_t frames = 0;
    std::uint64_t retries = 0;
    std::uint64_t givenUp = 0;
};

struct LineSnapshot {
    std::uint64_t exchanges = 0, good = 0, retries = 0, lateBytes = 0, reconnects = 0, cycles = 0;
    std::map<std::string, std::uint64_t> givenUp; // by reason: no-reply, wrong-length, ...
    double lastCycleSeconds = 0;
    std::vector<std::uint64_t> cycleBuckets; // per bound of kCycleBounds, not cumulative, +Inf last
    double cycleSecondsSum = 0;
    LinkState link;
    std::vector<StationState> stations;
    std::vector<TagFigures> tags; // in the order of the tags
};

// The cycle histogram's upper bounds, in seconds.
inline constexpr std::array<double, 14> kCycleBounds = {0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5,
                                                        1,     2.5,  5,     10,   30,  60,   300};

// The give-up reason a result code stands for: "no-reply", "wrong-length", "content-rejected",
// or "other".
const char *giveUpReason(int code);

class LineMetrics : public ExchangeObserver {
public:
    explicit LineMetrics(const std::vector<HostTag> &tags);

    LineSnapshot snapshot() const;
    TagFigures tagFigures(int tag) const;

    void sending(const RequestFrame &request) override;
    void answered(const QByteArray &reply, const ExchangeResult &result) override;
    void lateBytesDropped(std::size_t bytes) override;
    void linkReopened() override;
    void cycleEnded() override;
    void lineChanged(const LineState &line) override;

private:
    mutable std::mutex mutex_;
    LineSnapshot figures_;
    std::unordered_map<std::string, int> tagIndex_; // by the variable's name
    int inFlight_ = -1;                             // the tag whose frame is out, or -1
    std::chrono::steady_clock::time_point cycleStart_ = std::chrono::steady_clock::now();
};

#endif
