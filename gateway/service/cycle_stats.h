// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_SERVICE_CYCLE_STATS_H
#define JETTER_GATEWAY_SERVICE_CYCLE_STATS_H

// The per-cycle figures the gateway publishes (MQTT PREFIX/stats): cycles and exchanges so
// far, good replies, retries and give-ups, and the last cycle's length. Handed on at a cycle's
// end, at most once a second, so that a fast line does not flood the broker.

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>

#include "exchange/exchange_observer.h"

class CycleStats : public ExchangeObserver {
public:
    using Publish = std::function<void(const nlohmann::json &)>;

    explicit CycleStats(Publish publish) : publish_(std::move(publish)) {}

    void answered(const QByteArray &reply, const VarInfo &result) override;
    void cycleEnded() override;

private:
    Publish publish_;
    std::uint64_t exchanges_ = 0, good_ = 0, retries_ = 0, givenUp_ = 0, cycles_ = 0;
    std::chrono::steady_clock::time_point cycleStart_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastPublished_;
};

#endif
