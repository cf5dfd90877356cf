// SPDX-License-Identifier: MIT
#include "hostcore/exchange/max_age.h"

#include <algorithm>

namespace {
constexpr auto kWindow = std::chrono::minutes(1);
constexpr auto kShortest = std::chrono::seconds(1);
constexpr int kPasses = 3;
} // namespace

void MaxAge::passStarted(Clock::time_point at)
{
    if (lastStart_) {
        lastLength_ = at - *lastStart_;
        lastMinute_.push_back({at, lastLength_});
    } else {
        firstStart_ = at;
    }
    lastStart_ = at;
    while (!lastMinute_.empty() && at - lastMinute_.front().ended > kWindow)
        lastMinute_.pop_front();
}

Clock::duration MaxAge::at(Clock::time_point now) const
{
    if (configured_)
        return *configured_;
    Clock::duration longest{0};
    for (const Pass &pass : lastMinute_) {
        if (now - pass.ended <= kWindow)
            longest = std::max(longest, pass.length);
    }
    if (longest == Clock::duration::zero())
        longest = lastLength_ > Clock::duration::zero() ? lastLength_
                  : firstStart_                         ? now - *firstStart_
                                                        : Clock::duration::zero();
    return std::max<Clock::duration>(kShortest, kPasses * longest);
}
