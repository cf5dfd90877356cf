// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_STATS_CYCLE_STATS_H
#define JETTER_GATEWAY_STATS_CYCLE_STATS_H

// The figures the gateway publishes (MQTT PREFIX/stats): cycles and exchanges so far, good
// replies, retries and give-ups, the last cycle's length, and the line's state with when and
// why each part of it began (report/line_state_json.h). Handed on at a cycle's end or after
// an exchange, at most once a second, so that a fast line does not flood the broker and a
// line whose cycles take long (a silent station) still reports; and at once when the line's
// state changes.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>

#include "hostcore/exchange/exchange_observer.h"

class CycleStats : public ExchangeObserver {
public:
    using Publish = std::function<void(const nlohmann::json &)>;

    explicit CycleStats(Publish publish) : publish_(std::move(publish)) {}

    void answered(const QByteArray &reply, const ExchangeResult &result) override;
    void cycleEnded() override;
    void lineChanged(const LineState &line) override;

private:
    void publishAtMostOnceASecond();
    void publishNow();

    Publish publish_;
    nlohmann::json line_ = nlohmann::json::object();
    double cycleMs_ = 0;
    std::uint64_t exchanges_ = 0, good_ = 0, retries_ = 0, givenUp_ = 0, cycles_ = 0;
    std::chrono::steady_clock::time_point cycleStart_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastPublished_;
};

#endif
