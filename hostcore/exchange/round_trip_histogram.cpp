// SPDX-License-Identifier: MIT
#include "hostcore/exchange/round_trip_histogram.h"

#include <algorithm>
#include <cmath>

namespace {
// The point `position` buckets above 1 us (fractions give points inside a bucket), in
// nanoseconds.
double pointNs(double position)
{
    return static_cast<double>(RoundTripHistogram::kLowestNs) *
           std::pow(10.0, position / RoundTripHistogram::kBucketsPerDecade);
}

// The first whole nanosecond of each bucket, worked out once: a time is put into its bucket
// by comparisons alone, so a bucket's start always lies in it.
using BucketStarts = std::array<std::int64_t, RoundTripHistogram::kBuckets>;

BucketStarts computedStarts()
{
    BucketStarts edges{};
    for (int bucket = 1; bucket < RoundTripHistogram::kBuckets; ++bucket)
        edges[static_cast<std::size_t>(bucket)] =
            static_cast<std::int64_t>(std::ceil(pointNs(bucket)));
    return edges;
}

// Built as the program starts, before any histogram counts (none is made before main()):
// looked up without the check a function's own static would cost.
const BucketStarts kStarts = computedStarts();

const BucketStarts &bucketStarts()
{
    return kStarts;
}

// The bucket of a time by a search of all the buckets' starts.
int searchedBucket(std::int64_t ns)
{
    const auto &starts = bucketStarts();
    const auto above = std::upper_bound(starts.begin(), starts.end(), ns);
    return std::max(0, static_cast<int>(above - starts.begin()) - 1);
}

// A time is put into its bucket by its leading bit and the five bits below it: that cell of
// the time line spans at most 1/32 of its lower end, less than a bucket's 5.9 %, so at most
// one bucket starts inside it. The cell's first bucket comes from this table, and one
// comparison with the start of the next tells whether the time lies past it.
constexpr int kCellBits = 5;
constexpr int kCellsPerOctave = 1 << kCellBits;

using CellBuckets = std::array<std::int16_t, 64 * kCellsPerOctave>;

CellBuckets computedCells()
{
    CellBuckets buckets{};
    // Below 2^kCellBits ns every time is in the first bucket, as the table's zeros say.
    for (int octave = kCellBits; octave < 63; ++octave) {
        for (int cell = 0; cell < kCellsPerOctave; ++cell) {
            const std::int64_t start = std::int64_t{kCellsPerOctave + cell} << (octave - kCellBits);
            buckets[static_cast<std::size_t>(octave * kCellsPerOctave + cell)] =
                static_cast<std::int16_t>(searchedBucket(start));
        }
    }
    for (int cell = 0; cell < kCellsPerOctave; ++cell)
        buckets[static_cast<std::size_t>(63 * kCellsPerOctave + cell)] =
            RoundTripHistogram::kBuckets - 1;
    return buckets;
}

const CellBuckets kCells = computedCells();
} // namespace

int RoundTripHistogram::bucketOf(std::chrono::nanoseconds roundTrip)
{
    const std::int64_t ns = roundTrip.count();
    if (ns < kCellsPerOctave)
        return 0;
    const auto bits = static_cast<unsigned long long>(ns);
    const int octave = 63 - __builtin_clzll(bits);
    const auto cell = static_cast<int>(bits >> (octave - kCellBits)) & (kCellsPerOctave - 1);
    const int bucket = kCells[static_cast<std::size_t>(octave * kCellsPerOctave + cell)];
    return bucket + 1 < kBuckets && ns >= bucketStarts()[static_cast<std::size_t>(bucket + 1)]
               ? bucket + 1
               : bucket;
}

std::chrono::nanoseconds RoundTripHistogram::bucketStart(int bucket)
{
    return std::chrono::nanoseconds(
        bucketStarts()[static_cast<std::size_t>(std::clamp(bucket, 0, kBuckets - 1))]);
}

void RoundTripHistogram::add(std::chrono::nanoseconds roundTrip, std::uint64_t times)
{
    if (times == 0)
        return;
    const std::int64_t ns = std::max<std::int64_t>(0, roundTrip.count());
    const int bucket = bucketOf(std::chrono::nanoseconds(ns));
    const int block = bucket / kBlockBuckets;
    const auto bit = static_cast<std::uint16_t>(1u << block);
    const auto index = static_cast<std::size_t>(
        __builtin_popcount(static_cast<unsigned>(used_) & (static_cast<unsigned>(bit) - 1u)));
    if ((used_ & bit) == 0) {
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(index), Block{});
        used_ = static_cast<std::uint16_t>(used_ | bit);
    }
    lastBlock_ = static_cast<std::int8_t>(block);
    lastIndex_ = static_cast<std::uint8_t>(index);
    std::uint32_t &counter = blocks_[index][static_cast<std::size_t>(bucket % kBlockBuckets)];
    const std::uint64_t sum = std::uint64_t{counter} + times;
    counter = static_cast<std::uint32_t>(sum);
    if (const std::uint64_t carry = sum >> 32) {
        auto entry = std::find_if(carried_.begin(), carried_.end(),
                                  [&](const auto &c) { return c.first == bucket; });
        if (entry == carried_.end())
            carried_.emplace_back(bucket, carry);
        else
            entry->second += carry;
    }
    minNs_ = count_ == 0 ? ns : std::min(minNs_, ns);
    maxNs_ = count_ == 0 ? ns : std::max(maxNs_, ns);
    count_ += times;
}

std::uint64_t RoundTripHistogram::bucketCount(int bucket, std::uint32_t low) const
{
    std::uint64_t count = low;
    for (const auto &entry : carried_)
        if (entry.first == bucket)
            count += entry.second << 32;
    return count;
}

std::size_t RoundTripHistogram::heapBytes() const
{
    return blocks_.capacity() * sizeof(Block) + carried_.capacity() * sizeof(carried_[0]);
}

std::chrono::nanoseconds RoundTripHistogram::percentile(int percent) const
{
    if (count_ == 0)
        return std::chrono::nanoseconds(0);
    const std::uint64_t share = static_cast<std::uint64_t>(std::clamp(percent, 1, 100));
    // The nearest rank: the smallest value with `percent` percent of the round trips at or
    // below it.
    const std::uint64_t rank = std::max<std::uint64_t>(1, (count_ * share + 99) / 100);
    std::uint64_t below = 0;
    int bucket = kBuckets - 1; // where the rank lies when no bucket below reaches it
    std::size_t index = 0;
    for (int block = 0; block < kBlocks && bucket == kBuckets - 1; ++block) {
        if ((used_ & (1u << block)) == 0)
            continue;
        const Block &counters = blocks_[index++];
        for (int i = 0; i < kBlockBuckets; ++i) {
            const int at = block * kBlockBuckets + i;
            if (at == kBuckets - 1)
                break;
            below += bucketCount(at, counters[static_cast<std::size_t>(i)]);
            if (below >= rank) {
                bucket = at;
                break;
            }
        }
    }
    const auto middle = static_cast<std::int64_t>(std::llround(pointNs(bucket + 0.5)));
    return std::chrono::nanoseconds(std::clamp(middle, minNs_, maxNs_));
}
