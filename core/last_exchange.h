// SPDX-License-Identifier: MIT
#ifndef JETTER_LAST_EXCHANGE_H
#define JETTER_LAST_EXCHANGE_H

// Whether the last reply the host reported failed (Jetter::lastFailed). Reply processing
// alone sets it. While it is set:
//   - a write queued through SetRegisterData changes the image at once, and the delimited
//     write encoders leave the image alone: the controller has not been heard to take a
//     value since, so the image follows what the host asked for, once;
//   - the variable that ends is given up: a once-read is reported so, and the pending work
//     of its station is purged.
// Read without a lock by the list and register exports of other threads.

#include <atomic>

#include "jetter/jetter_object.h"

inline bool lastExchangeFailed(const Jetter &driver)
{
    return driver.lastFailed.load(std::memory_order_relaxed);
}

inline void setLastExchangeFailed(Jetter &driver, bool failed)
{
    driver.lastFailed.store(failed, std::memory_order_relaxed);
}

#endif
