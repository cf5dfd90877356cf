// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_TIME_LIMIT_H
#define JETTER_TESTS_TIME_LIMIT_H

// Runs a test's body on a thread of its own and waits for it a bounded time. A body that
// does not end in time (the exchange thread deadlocked in the driver) fails the test at
// once: the stuck thread cannot be joined, so the process ends there, and since every
// boundary test runs in a process of its own no other test is lost.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

template <typename Body> void runWithinTimeLimit(std::chrono::seconds limit, Body body)
{
    struct Done {
        std::mutex mutex;
        std::condition_variable changed;
        bool ended = false;
    };
    const auto done = std::make_shared<Done>();
    std::thread worker([done, body] {
        body();
        std::lock_guard<std::mutex> lock(done->mutex);
        done->ended = true;
        done->changed.notify_all();
    });
    std::unique_lock<std::mutex> lock(done->mutex);
    if (!done->changed.wait_for(lock, limit, [&] { return done->ended; })) {
        std::fprintf(stderr, "FAILED: the test body did not end within %lld s (a deadlock?)\n",
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    lock.unlock();
    worker.join();
}

#endif
