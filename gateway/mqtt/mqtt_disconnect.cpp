// SPDX-License-Identifier: MIT
#include "gateway/mqtt/mqtt_disconnect.h"

#include <mosquitto.h>

#include <chrono>

namespace {
constexpr int kLoopTimeoutMs = 100;
constexpr auto kFlushLimit = std::chrono::seconds(1);
} // namespace

void disconnectWhenSent(mosquitto *client, const std::atomic<long> &published,
                        const std::atomic<long> &finished)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point limit = Clock::now() + kFlushLimit;
    while (Clock::now() < limit && published > finished &&
           mosquitto_loop(client, kLoopTimeoutMs, 1) == MOSQ_ERR_SUCCESS) {
    }
    mosquitto_disconnect(client);
    // After the disconnect is written libmosquitto closes the socket and the loop fails.
    while (Clock::now() < limit && mosquitto_loop(client, kLoopTimeoutMs, 1) == MOSQ_ERR_SUCCESS) {
    }
}
