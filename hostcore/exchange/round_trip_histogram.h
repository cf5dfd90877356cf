// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_ROUND_TRIP_HISTOGRAM_H
#define JETTER_HOSTCORE_EXCHANGE_ROUND_TRIP_HISTOGRAM_H

// Round trips of one variable over a whole run, in a fixed number of counters: memory stays
// the same however long the run. The buckets are spaced by the logarithm, 40 a decade from
// 1 us to 60 s (312 buckets, each 5.9 % wider than the one below); shorter times count in the
// first bucket, longer ones in the last. The minimum and maximum are kept exactly. A
// percentile is the middle of the bucket that holds the nearest-rank value, kept between the
// minimum and the maximum: within 3 % of the nearest-rank value from 1 us to 60 s.

#include <array>
#include <chrono>
#include <cstdint>

class RoundTripHistogram {
public:
    static constexpr int kBucketsPerDecade = 40;
    static constexpr std::int64_t kLowestNs = 1000;           // 1 us: the first bucket's edge
    static constexpr std::int64_t kHighestNs = 60000000000LL; // 60 s: inside the last bucket
    static constexpr int kBuckets = 312;                      // 40 x log10(60 s / 1 us), rounded up

    void add(std::chrono::nanoseconds roundTrip);

    std::uint64_t count() const { return count_; }
    // Zero while nothing was added.
    std::chrono::nanoseconds min() const { return std::chrono::nanoseconds(minNs_); }
    std::chrono::nanoseconds max() const { return std::chrono::nanoseconds(maxNs_); }
    // The value below or at which `percent` (1 to 100) percent of the round trips lie.
    std::chrono::nanoseconds percentile(int percent) const;

    // The bucket a round trip counts in, 0 to kBuckets - 1.
    static int bucketOf(std::chrono::nanoseconds roundTrip);
    // The lower edge of a bucket (0 for the first, which takes everything below 1 us too).
    static std::chrono::nanoseconds bucketStart(int bucket);

private:
    std::array<std::uint64_t, kBuckets> counts_{};
    std::uint64_t count_ = 0;
    std::int64_t minNs_ = 0;
    std::int64_t maxNs_ = 0;
};

#endif
