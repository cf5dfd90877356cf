// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_ROUND_TRIP_HISTOGRAM_H
#define JETTER_HOSTCORE_EXCHANGE_ROUND_TRIP_HISTOGRAM_H

// Round trips of one variable over a whole run, in a fixed number of counters: memory stays
// the same however long the run. The buckets are spaced by the logarithm, 40 a decade from
// 1 us to 60 s (312 buckets, each 5.9 % wider than the one below); shorter times count in the
// first bucket, longer ones in the last. The minimum and maximum are kept exactly. A
// percentile is the middle of the bucket that holds the nearest-rank value, kept between the
// minimum and the maximum: within 3 % of the nearest-rank value from 1 us to 60 s.
//
// The counters come in blocks of 24 buckets, a block allocated when a time first falls in
// it: the round trips of one line fill a block or two, so a tag's histogram takes some
// hundred bytes, not the 2.5 kB of every counter. A counter is 32 bits; what passes 2^32
// is carried into a wider count of its bucket, so no number of samples overflows.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

class RoundTripHistogram {
public:
    static constexpr int kBucketsPerDecade = 40;
    static constexpr std::int64_t kLowestNs = 1000;           // 1 us: the first bucket's edge
    static constexpr std::int64_t kHighestNs = 60000000000LL; // 60 s: inside the last bucket
    static constexpr int kBuckets = 312;                      // 40 x log10(60 s / 1 us), rounded up

    // Inline for a time in the block the last one counted in, as nearly every round trip
    // of a line is.
    void add(std::chrono::nanoseconds roundTrip)
    {
        const std::int64_t ns = roundTrip.count();
        const int bucket = bucketOf(roundTrip);
        if (bucket / kBlockBuckets != lastBlock_ || ns < 0 || count_ == 0) {
            add(roundTrip, 1);
            return;
        }
        std::uint32_t &counter =
            blocks_[lastIndex_][static_cast<std::size_t>(bucket % kBlockBuckets)];
        if (counter == std::numeric_limits<std::uint32_t>::max()) {
            add(roundTrip, 1);
            return;
        }
        ++counter;
        minNs_ = std::min(minNs_, ns);
        maxNs_ = std::max(maxNs_, ns);
        ++count_;
    }
    // The same round trip `times` times.
    void add(std::chrono::nanoseconds roundTrip, std::uint64_t times);

    std::uint64_t count() const { return count_; }
    // Zero while nothing was added.
    std::chrono::nanoseconds min() const { return std::chrono::nanoseconds(minNs_); }
    std::chrono::nanoseconds max() const { return std::chrono::nanoseconds(maxNs_); }
    // The value below or at which `percent` (1 to 100) percent of the round trips lie.
    std::chrono::nanoseconds percentile(int percent) const;

    // The bytes of the counters' blocks on the heap.
    std::size_t heapBytes() const;

    // The bucket a round trip counts in, 0 to kBuckets - 1.
    static int bucketOf(std::chrono::nanoseconds roundTrip);
    // The lower edge of a bucket (0 for the first, which takes everything below 1 us too).
    static std::chrono::nanoseconds bucketStart(int bucket);

    static constexpr int kBlockBuckets = 24;
    static constexpr int kBlocks = kBuckets / kBlockBuckets; // 13, every bucket in one
    static_assert(kBlocks * kBlockBuckets == kBuckets && kBlocks <= 16, "blocks cover the buckets");

private:
    using Block = std::array<std::uint32_t, kBlockBuckets>;

    std::uint64_t bucketCount(int bucket, std::uint32_t low) const;

    std::vector<Block> blocks_; // the blocks in use, in the order of their buckets
    std::uint16_t used_ = 0;    // bit b: block b is one of blocks_
    // The block of the last time added, and its place in blocks_ (-1: none yet).
    std::int8_t lastBlock_ = -1;
    std::uint8_t lastIndex_ = 0;
    // For a bucket whose counter passed 2^32: how many times it did.
    std::vector<std::pair<std::int32_t, std::uint64_t>> carried_;
    std::uint64_t count_ = 0;
    std::int64_t minNs_ = 0;
    std::int64_t maxNs_ = 0;
};

#endif
