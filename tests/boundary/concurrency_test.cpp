// SPDX-License-Identifier: MIT
// Host threads filling the lists at once: every add is counted exactly once.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "loaded_driver.h"

namespace {
constexpr int kThreads = 4;
constexpr int kAddsPerThread = 200;

// Runs `add` kThreads x kAddsPerThread times, concurrently, and returns every result.
template <typename Add> std::vector<std::int32_t> addConcurrently(Add add)
{
    std::vector<std::vector<std::int32_t>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kAddsPerThread; ++i)
                results[static_cast<std::size_t>(t)].push_back(add(t * kAddsPerThread + i));
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    std::vector<std::int32_t> all;
    for (const auto &some : results)
        all.insert(all.end(), some.begin(), some.end());
    std::sort(all.begin(), all.end());
    return all;
}

// Each add saw the list one longer than the add before it: the sizes 1..n, once each.
void expectEverySizeOnce(const std::vector<std::int32_t> &sizes)
{
    ASSERT_EQ(sizes.size(), static_cast<std::size_t>(kThreads * kAddsPerThread));
    for (std::size_t i = 0; i < sizes.size(); ++i)
        ASSERT_EQ(sizes[i], static_cast<std::int32_t>(i + 1));
}
} // namespace

TEST_F(DriverTest, ConcurrentAddsToEachListAreAllKept)
{
    useSettings();
    expectEverySizeOnce(addConcurrently([&](int n) {
        VarInfo var = sampleVar(6, n);
        return driver.AddListReadVar(&var);
    }));
    expectEverySizeOnce(addConcurrently([&](int n) {
        VarInfo var = sampleVar(6, n);
        return driver.AddListWriteVar(&var, 0);
    }));
    expectEverySizeOnce(addConcurrently([&](int n) {
        VarInfo var = sampleVar(6, n);
        return driver.AddListOnceReadVar(&var, 0);
    }));
}

TEST_F(DriverTest, RebuildsRacingWithAddsLeaveAConsistentList)
{
    useSettings();
    TagRecord tags[3] = {};
    TagList list;
    for (TagRecord &tag : tags) {
        tag.dataType = 6;
        tag.addressText = QStringLiteral("5");
        tag.count = 1;
        list << &tag;
    }
    std::thread rebuilder([&] {
        for (int i = 0; i < 300; ++i)
            EXPECT_EQ(driver.ReCreatReadVarList(&list), 3);
    });
    addConcurrently([&](int n) {
        VarInfo var = sampleVar(6, n);
        return driver.AddListReadVar(&var);
    });
    rebuilder.join();
    EXPECT_EQ(driver.ReCreatReadVarList(&list), 3);
}
