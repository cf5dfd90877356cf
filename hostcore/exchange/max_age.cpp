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
        while (longest_.size() > front_ && longest_.back().length <= lastLength_)
            longest_.pop_back();
        longest_.push_back({at, lastLength_});
    } else {
        firstStart_ = at;
    }
    lastStart_ = at;
    while (front_ < longest_.size() && at - longest_[front_].ended > kWindow)
        ++front_;
    if (front_ > 0 && 2 * front_ >= longest_.size()) {
        longest_.erase(longest_.begin(), longest_.begin() + static_cast<std::ptrdiff_t>(front_));
        front_ = 0;
    }
    expired_ = front_;
}

Clock::duration MaxAge::at(Clock::time_point now) const
{
    if (configured_)
        return *configured_;
    // Entries that left the window since the last pass began are passed over; they go at
    // the next pass's start. An earlier `now` than the last one looks from the front again.
    if (now < lastQuery_)
        expired_ = front_;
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
