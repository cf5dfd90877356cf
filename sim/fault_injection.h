// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_FAULT_INJECTION_H
#define JETTER_SIM_FAULT_INJECTION_H

// What happens to a built reply on its way out: withheld, cut short, replaced by garbage,
// a value changed (value_corruption.h) or sent as built, and how late (the delay, and a random
// part up to the jitter). Every random choice comes from one generator seeded with
// SimFaults::seed, so the same seed and the same requests give the same outcome.

#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "sim/simulated_controller.h"
#include "sim/value_corruption.h"

class SimFaultInjector {
public:
    explicit SimFaultInjector(const SimFaults &faults);

    // The reply to send in place of reply, or nothing when it is dropped; counts the outcome
    // and names it in `injected` (and a corrupted element in `served`). `values` says where
    // the reply's values lie (none for a write).
    std::optional<SimReply> deliver(std::vector<std::uint8_t> reply, const SimValueSpan &values,
                                    SimCounters &counters, SimServed &served);

    void setDelayMs(int delayMs) { faults_.delayMs = delayMs; }
    void setJitterMs(int jitterMs) { faults_.jitterMs = jitterMs; }
    void setDropPercent(double percent) { faults_.dropPercent = percent; }

private:
    bool happens(double percent);
    std::size_t below(std::size_t bound);
    std::vector<std::uint8_t> cutShort(std::vector<std::uint8_t> reply);
    std::vector<std::uint8_t> garbageFor(std::size_t replyLength);

    SimFaults faults_;
    std::mt19937_64 random_;
};

#endif
