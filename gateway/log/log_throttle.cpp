// SPDX-License-Identifier: MIT
#include "gateway/log/log_throttle.h"

// Measures from the last logged message, not the last occurrence, so a steady stream still gets
// through; on false, leftOut stays untouched.
bool LogThrottle::due(Clock::time_point now, std::string &leftOut)
{
    if (logged_ && now - last_ < interval_) {
        ++leftOut_;
        return false;
    }
    leftOut =
        leftOut_ == 0 ? std::string() : " (" + std::to_string(leftOut_) + " more since the last)";
    logged_ = true;
    last_ = now;
    leftOut_ = 0;
    return true;
}
