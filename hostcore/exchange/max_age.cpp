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
        while (!longest_.empty() && longest_.back().length <= lastLength_)
            longest_.pop_back();
        longest_.push_back({at, lastLength_});
    } else {
        firstStart_ = at;
    }
    lastStart_ = at;
    while (!longest_.empty() && at - longest_.front().ended > kWindow)
        longest_.pop_front();
    expired_ = 0;
}

Clock::duration MaxAge::at(Clock::time_point now) const
{
    if (configured_)
        return *configured_;
    // Entries that left the window since the last pass began are passed over; they go at
    // the next pass's start. An earlier `now` than the last one looks from the front again.
    if (now < lastQuery_)
        expired_ = 0;
    lastQuery_ = now;
    while (expired_ < longest_.size() && now - longest_[expired_].ended > kWindow)
        ++expired_;
    Clock::duration longest =
        expired_ < longest_.size() ? longest_[expired_].length : Clock::duration::zero();
    if (longest == Clock::duration::zero())
        longest = lastLength_ > Clock::duration::zero() ? lastLength_
                  : firstStart_                         ? now - *firstStart_
                                                        : Clock::duration::zero();
    return std::max<Clock::duration>(kShortest, kPasses * longest);
}
