// SPDX-License-Identifier: MIT
#include "hostcore/exchange/exchange_summary.h"

// Works out figures from the counters at each call; a run of zero seconds gives a rate of 0, not a
// division by zero.
std::uint64_t ExchangeSummary::givenUpTotal() const
{
    std::uint64_t total = 0;
    for (const auto &entry : givenUp)
        total += entry.second;
    return total;
}

double ExchangeSummary::exchangesPerSecond() const
{
    return seconds > 0 ? static_cast<double>(exchanges) / seconds : 0;
}
