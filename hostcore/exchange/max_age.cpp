// SPDX-License-Identifier: MIT
#include "hostcore/exchange/max_age.h"

#include <algorithm>

namespace {
constexpr auto kWindow = std::chrono::minutes(1);
constexpr auto kSecond = std::chrono::seconds(1);
constexpr auto kShortest = std::chrono::seconds(1);
constexpr int kPasses = 3;
} // namespace

void MaxAge::passStarted(Clock::time_point at)
{
    if (lastStart_) {
        lastLength_ = at - *lastStart_;
        const std::int64_t number =
            std::chrono::duration_cast<std::chrono::seconds>(at - *firstStart_).count();
        Second &second = seconds_[static_cast<std::size_t>(number) % seconds_.size()];
        if (second.number != number)
            second = {number, lastLength_};
        else
            second.longest = std::max(second.longest, lastLength_);
    } else {
        firstStart_ = at;
    }
    lastStart_ = at;
    cachedFrom_ = Clock::time_point::max();
}

Clock::duration MaxAge::longestInWindow(Clock::time_point now) const
{
    if (cachedFrom_ <= now && now < cachedUntil_)
        return cached_;
    Clock::duration longest{0};
    Clock::time_point until = Clock::time_point::max();
    for (const Second &second : seconds_) {
        if (second.number < 0)
            continue;
        // A pass that ended within this second is in the window until a minute after it.
        const Clock::time_point leaves = *firstStart_ + (second.number + 1) * kSecond + kWindow;
        if (leaves <= now)
            continue;
        longest = std::max(longest, second.longest);
        until = std::min(until, leaves);
    }
    cached_ = longest;
    cachedFrom_ = now;
    cachedUntil_ = until;
    return longest;
}

Clock::duration MaxAge::at(Clock::time_point now) const
{
    if (configured_)
        return *configured_;
    Clock::duration longest = firstStart_ ? longestInWindow(now) : Clock::duration::zero();
    if (longest == Clock::duration::zero())
        longest = lastLength_ > Clock::duration::zero() ? lastLength_
                  : firstStart_                         ? now - *firstStart_
                                                        : Clock::duration::zero();
    return std::max<Clock::duration>(kShortest, kPasses * longest);
}
