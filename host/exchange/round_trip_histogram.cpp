/*
 * Counts round trips in buckets whose edges grow by a constant factor, so precision is relative to
 * the time measured. add() files a time through bucketOf() and keeps the exact smallest and
 * largest beside the counts. percentile() walks the counts upwards to the wanted rank and answers
 * with a point inside that bucket, held between those two.
 */
#include "exchange/round_trip_histogram.h"

#include <algorithm>
#include <cmath>

namespace {
// The edge of bucket `position` (fractions give points inside a bucket), in nanoseconds.
double edgeNs(double position)
{
    return static_cast<double>(RoundTripHistogram::kLowestNs) *
           std::pow(10.0, position / RoundTripHistogram::kBucketsPerDecade);
}
} // namespace

int RoundTripHistogram::bucketOf(std::chrono::nanoseconds roundTrip)
{
    const std::int64_t ns = roundTrip.count();
    // Bucket 0 also takes what is below the lowest edge; zero must not reach the logarithm.
    if (ns < kLowestNs)
        return 0;
    const double position = kBucketsPerDecade * std::log10(static_cast<double>(ns) / kLowestNs);
    return std::min(kBuckets - 1, static_cast<int>(position));
}

std::chrono::nanoseconds RoundTripHistogram::bucketStart(int bucket)
{
    if (bucket <= 0)
        return std::chrono::nanoseconds(0);
    return std::chrono::nanoseconds(std::llround(edgeNs(bucket)));
}

void RoundTripHistogram::add(std::chrono::nanoseconds roundTrip)
{
    const std::int64_t ns = std::max<std::int64_t>(0, roundTrip.count());
    ++counts_[static_cast<std::size_t>(bucketOf(std::chrono::nanoseconds(ns)))];
    // count_ is still 0 for the first round trip, so it must be raised last.
    minNs_ = count_ == 0 ? ns : std::min(minNs_, ns);
    maxNs_ = count_ == 0 ? ns : std::max(maxNs_, ns);
    ++count_;
}

std::chrono::nanoseconds RoundTripHistogram::percentile(int percent) const
{
    if (count_ == 0)
        return std::chrono::nanoseconds(0);
    // The rank rounds up: 10 round trips at 95 percent give (950 + 99) / 100 = 10.
    const std::uint64_t share = static_cast<std::uint64_t>(std::clamp(percent, 1, 100));
    // The nearest rank: the smallest value with `percent` percent of the round trips at or
    // below it.
    const std::uint64_t rank = std::max<std::uint64_t>(1, (count_ * share + 99) / 100);
    std::uint64_t below = 0;
    int bucket = 0;
    // The last bucket is not added: a rank not reached before it must lie there.
    for (; bucket < kBuckets - 1; ++bucket) {
        below += counts_[static_cast<std::size_t>(bucket)];
        if (below >= rank)
            break;
    }
    const auto middle = static_cast<std::int64_t>(std::llround(edgeNs(bucket + 0.5)));
    // With a single round trip this gives its exact time.
    return std::chrono::nanoseconds(std::clamp(middle, minNs_, maxNs_));
}
