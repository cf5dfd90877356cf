// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MODBUS_MODBUS_COUNTERS_H
#define JETTER_GATEWAY_MODBUS_MODBUS_COUNTERS_H

// The Modbus requests answered, by function code and outcome, for the metrics: counted by any
// client's thread, read by any other.

#include <array>
#include <atomic>
#include <cstdint>

class ModbusCounters {
public:
    // The outcomes: a normal reply, then the exceptions the gateway answers with.
    static constexpr std::array<int, 6> kOutcomes = {0, 1, 2, 3, 4, 11};
    static constexpr int kFunctions = 128; // codes below 0x80: the rest close the connection

    void count(int function, int exception)
    {
        if (function < 0 || function >= kFunctions)
            return;
        for (std::size_t i = 0; i < kOutcomes.size(); ++i) {
            if (kOutcomes[i] == exception)
                ++counts_[static_cast<std::size_t>(function)][i];
        }
    }

    std::uint64_t requests(int function, std::size_t outcome) const
    {
        return counts_[static_cast<std::size_t>(function)][outcome];
    }

    // "ok", "illegal-function", ... as the metrics label the outcomes.
    static const char *outcomeLabel(std::size_t outcome)
    {
        static constexpr const char *kLabels[] = {"ok",
                                                  "illegal-function",
                                                  "illegal-address",
                                                  "illegal-value",
                                                  "server-failure",
                                                  "target-failed"};
        return kLabels[outcome];
    }

private:
    std::array<std::array<std::atomic<std::uint64_t>, kOutcomes.size()>, kFunctions> counts_{};
};

#endif
