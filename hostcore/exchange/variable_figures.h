// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_VARIABLE_FIGURES_H
#define JETTER_HOSTCORE_EXCHANGE_VARIABLE_FIGURES_H

// What the exchanges of one tag (or of all writes, or all once-reads) came to: the frames
// sent for it, its failed replies that were retried, its give-ups by result code and the
// round trips of its frames. Each frame and each result counts for the variable that was in
// flight, so the figures of every tag and of the writes and once-reads add up to the run's.

#include <cstdint>
#include <map>

#include "hostcore/exchange/round_trip_histogram.h"

struct VariableFigures {
    std::uint64_t frames = 0;
    std::uint64_t retries = 0;
    std::map<int, std::uint64_t> givenUp; // by result code
    RoundTripHistogram roundTrips;        // from a frame's send to its reply's end, or the timeout

    std::uint64_t givenUpTotal() const;
};

#endif
