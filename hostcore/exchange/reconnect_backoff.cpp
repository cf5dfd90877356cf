// SPDX-License-Identifier: MIT
#include "hostcore/exchange/reconnect_backoff.h"

#include <algorithm>

namespace {
constexpr Clock::duration kFirstPause = std::chrono::milliseconds(100);
} // namespace

// A longest pause below 100 ms shortens the first one too.
ReconnectBackoff::ReconnectBackoff(Clock::duration longest)
    : first_(std::min(kFirstPause, longest)), longest_(longest), pause_(first_)
{
}

Clock::duration ReconnectBackoff::next()
{
    const Clock::duration pause = pause_;
    // With a longest pause of 1 s the calls return 100, 200, 400, 800 and then 1000 ms until
    // reset().
    pause_ = std::min(pause_ * 2, longest_);
    return pause;
}
