// SPDX-License-Identifier: MIT
#include "hostcore/exchange/variable_figures.h"

// Adds up the give-ups over all result codes, zero without any.
std::uint64_t VariableFigures::givenUpTotal() const
{
    std::uint64_t total = 0;
    for (const auto &entry : givenUp)
        total += entry.second;
    return total;
}
