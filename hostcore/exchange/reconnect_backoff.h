// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_RECONNECT_BACKOFF_H
#define JETTER_HOSTCORE_EXCHANGE_RECONNECT_BACKOFF_H

// The pauses before opening a lost link again: 100 ms before the first attempt, doubled after
// each attempt up to the longest pause (--reconnect-max), and back at 100 ms only after a good
// exchange. An attempt that connects but loses the link before a good reply counts as one
// that failed, so a gateway that accepts a connection and closes it at once is tried less and
// less often instead of in a tight loop.

#include "hostcore/exchange/interruptible_wait.h"

class ReconnectBackoff {
public:
    explicit ReconnectBackoff(Clock::duration longest);

    // The pause before this attempt; the one after it is twice as long.
    Clock::duration next();
    // The pause the next attempt will wait.
    Clock::duration upcoming() const { return pause_; }
    // After a good exchange.
    void reset() { pause_ = first_; }

private:
    Clock::duration first_;
    Clock::duration longest_;
    Clock::duration pause_;
};

#endif
