// SPDX-License-Identifier: MIT
#include "sim/live_values.h"

namespace {
constexpr int kToggleSpace = SimSpaceKLM; // data type 2 in both variants
constexpr std::uint32_t kLiveAddress = 0;
constexpr std::chrono::milliseconds kToggleHalfPeriod{500};
} // namespace

SimLiveValues::SimLiveValues(bool enabled)
    : enabled_(enabled), start_(std::chrono::steady_clock::now())
{
}

std::int32_t SimLiveValues::shown(const SimRequest &read, std::uint32_t address,
                                  std::int32_t stored, std::uint64_t requestsReceived) const
{
    if (!enabled_ || address != kLiveAddress)
        return stored;
    // The group is tested before the space, so a LongWord read gets the counter in whatever space
    // it names. Only the low 32 bits show.
    if (read.group == SimValueGroup::LongWord)
        return static_cast<std::int32_t>(requestsReceived & 0xFFFFFFFFu);
    if (read.space == kToggleSpace) {
        // Dividing durations drops the remainder: 700 ms after the start gives 1, so the bit is 1;
        // 1200 ms gives 2, so it is 0.
        const auto halfPeriods = (std::chrono::steady_clock::now() - start_) / kToggleHalfPeriod;
        return static_cast<std::int32_t>(halfPeriods % 2);
    }
    return stored;
}
