// SPDX-License-Identifier: MIT
// The round-trip histogram: which bucket a time counts in, percentiles that land in the
// bucket of the nearest-rank value, exact minimum and maximum, and a size that no number of
// samples changes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "hostcore/exchange/round_trip_histogram.h"

namespace {
using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using H = RoundTripHistogram;

struct BucketCase {
    nanoseconds time;
    int bucket;
};

// 40 buckets a decade from 1 us; everything below in the first, everything above 60 s in
// the last.
const BucketCase kBuckets[] = {
    {nanoseconds(0), 0},     {nanoseconds(999), 0},          {microseconds(1), 0},
    {nanoseconds(1059), 0},  {nanoseconds(1060), 1},         {microseconds(10), 40},
    {microseconds(100), 80}, {milliseconds(1), 120},         {milliseconds(250), 215},
    {seconds(1), 240},       {seconds(60), H::kBuckets - 1}, {seconds(3600), H::kBuckets - 1},
};

TEST(RoundTripHistogram, CountsEachTimeInItsBucket)
{
    for (const BucketCase &c : kBuckets)
        EXPECT_EQ(H::bucketOf(c.time), c.bucket) << c.time.count() << " ns";
    // The last bucket holds 60 s; the one below does not reach it.
    EXPECT_LT(H::bucketStart(H::kBuckets - 1), seconds(60));
    EXPECT_GT(H::bucketStart(H::kBuckets - 1) * std::pow(10.0, 1.0 / H::kBucketsPerDecade),
              seconds(60));
    // Each bucket starts where the one below ends.
    for (int bucket = 1; bucket < H::kBuckets; ++bucket) {
        EXPECT_EQ(H::bucketOf(H::bucketStart(bucket)), bucket);
        EXPECT_EQ(H::bucketOf(H::bucketStart(bucket) - nanoseconds(1)), bucket - 1);
    }
}

struct PercentileCase {
    const char *name;
    std::vector<nanoseconds> samples;
};

std::vector<nanoseconds> repeated(nanoseconds time, int times)
{
    return std::vector<nanoseconds>(static_cast<std::size_t>(times), time);
}

std::vector<nanoseconds> joined(std::vector<nanoseconds> a, const std::vector<nanoseconds> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<nanoseconds> oneTo(int count, nanoseconds step)
{
    std::vector<nanoseconds> samples;
    for (int i = 1; i <= count; ++i)
        samples.push_back(step * i);
    return samples;
}

// The nearest-rank percentile of the samples themselves.
nanoseconds nearestRank(std::vector<nanoseconds> samples, std::size_t percent)
{
    std::sort(samples.begin(), samples.end());
    const std::size_t rank = std::max<std::size_t>(1, (samples.size() * percent + 99) / 100);
    return samples[rank - 1];
}

const PercentileCase kPercentiles[] = {
    {"OneSample", {microseconds(37)}},
    {"OneToAHundredMicroseconds", oneTo(100, microseconds(1))},
    {"OneToAThousandMilliseconds", oneTo(1000, milliseconds(1))},
    {"TwoInAHundredTimedOut",
     joined(repeated(microseconds(20), 98), repeated(milliseconds(250), 2))},
    {"OneInAHundredTimedOut",
     joined(repeated(microseconds(20), 99), repeated(milliseconds(250), 1))},
    {"BelowAMicrosecond", joined(repeated(nanoseconds(300), 10), repeated(nanoseconds(800), 10))},
    {"AboveAMinute", {seconds(30), seconds(90), seconds(200)}},
    {"Reversed",
     {milliseconds(9), milliseconds(7), milliseconds(5), milliseconds(3), milliseconds(1)}},
};

class Percentiles : public ::testing::TestWithParam<PercentileCase> {};

TEST_P(Percentiles, LandInTheBucketOfTheNearestRank)
{
    const std::vector<nanoseconds> &samples = GetParam().samples;
    H histogram;
    for (const nanoseconds sample : samples)
        histogram.add(sample);

    EXPECT_EQ(histogram.count(), samples.size());
    EXPECT_EQ(histogram.min(), *std::min_element(samples.begin(), samples.end()));
    EXPECT_EQ(histogram.max(), *std::max_element(samples.begin(), samples.end()));
    for (const int percent : {1, 50, 90, 99, 100}) {
        const nanoseconds expected = nearestRank(samples, static_cast<std::size_t>(percent));
        const nanoseconds got = histogram.percentile(percent);
        EXPECT_EQ(H::bucketOf(got), H::bucketOf(expected))
            << percent << "%: " << got.count() << " ns for " << expected.count() << " ns";
        EXPECT_GE(got, histogram.min());
        EXPECT_LE(got, histogram.max());
        // Inside the range, within half a bucket (3 %) of the nearest rank.
        if (expected >= microseconds(1) && expected <= seconds(60)) {
            EXPECT_NEAR(static_cast<double>(got.count()), static_cast<double>(expected.count()),
                        0.03 * static_cast<double>(expected.count()));
        }
    }
    EXPECT_LE(histogram.percentile(50), histogram.percentile(99));
}

INSTANTIATE_TEST_SUITE_P(Samples, Percentiles, ::testing::ValuesIn(kPercentiles),
                         [](const ::testing::TestParamInfo<PercentileCase> &c) {
                             return std::string(c.param.name);
                         });

TEST(RoundTripHistogram, EmptyGivesZeros)
{
    const H histogram;
    EXPECT_EQ(histogram.count(), 0u);
    EXPECT_EQ(histogram.min(), nanoseconds(0));
    EXPECT_EQ(histogram.max(), nanoseconds(0));
    EXPECT_EQ(histogram.percentile(50), nanoseconds(0));
}

// The counters take room for the buckets that were used, not for every bucket and not for
// every sample: a million round trips of one line fill two blocks; a counter that passes
// 2^32 carries on without wrapping.
TEST(RoundTripHistogram, MemoryFollowsTheBucketsUsed)
{
    H histogram;
    for (int i = 0; i < 1000000; ++i)
        histogram.add(microseconds(40 + i % 20)); // 40 to 59 us
    EXPECT_EQ(histogram.count(), 1000000u);
    EXPECT_LE(histogram.heapBytes(), 2 * H::kBlockBuckets * sizeof(std::uint32_t));
    EXPECT_EQ(H::bucketOf(histogram.percentile(50)), H::bucketOf(microseconds(49)));

    H spread;
    for (int i = 0; i < 1000000; ++i)
        spread.add(nanoseconds(1000 + (i % 1000) * 1000)); // 1 us to 1 ms, evenly
    EXPECT_EQ(H::bucketOf(spread.percentile(50)), H::bucketOf(microseconds(500)));
    EXPECT_EQ(H::bucketOf(spread.percentile(99)), H::bucketOf(microseconds(990)));
    EXPECT_LE(spread.heapBytes(), H::kBlocks * H::kBlockBuckets * sizeof(std::uint32_t));
}

TEST(RoundTripHistogram, CountersDoNotWrap)
{
    H histogram;
    const std::uint64_t many = (std::uint64_t{1} << 32) + 5;
    histogram.add(microseconds(20), many);       // passes 2^32 in one bucket
    histogram.add(milliseconds(250), many - 10); // and in another, just below the first
    histogram.add(microseconds(20), 1u << 31);
    histogram.add(microseconds(20), 1u << 31); // and again: twice carried
    EXPECT_EQ(histogram.count(), 2 * many - 10 + (std::uint64_t{1} << 32));
    // 20 us holds more than half of them, 250 ms the rest.
    EXPECT_EQ(H::bucketOf(histogram.percentile(50)), H::bucketOf(microseconds(20)));
    EXPECT_EQ(H::bucketOf(histogram.percentile(99)), H::bucketOf(milliseconds(250)));
    EXPECT_EQ(histogram.min(), microseconds(20));
    EXPECT_EQ(histogram.max(), milliseconds(250));
}
} // namespace
