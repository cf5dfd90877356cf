// SPDX-License-Identifier: MIT
#include "bridge_test_support.h"

#include <thread>

bool eventually(const std::function<bool()> &condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is asked before the clock, so it gets one more try after the last sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
