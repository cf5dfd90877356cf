// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_LIVE_VALUES_H
#define JETTER_SIM_LIVE_VALUES_H

// With SimOptions::liveValues on, two registers change by themselves, so a poll shows that the
// controller is alive:
//
// | register     | delimited          | length-prefixed                 | reads as               |
// |--------------|--------------------|---------------------------------|------------------------|
// | counter      | 7E space address 0 | types 6, 7, 8 address 0 of      | requests received so   |
// |              |                    | every station                   | far, this one included |
// | toggling bit | K space address 0  | type 2 address 0 of every       | 0 for half a second    |
// |              |                    | station                         | after start, then 1,   |
// |              |                    |                                 | 0, ... every 500 ms    |
//
// The bit follows the clock, not the reads: however many times a poll cycle reads it, it
// changes for any poll that watches it for longer than half a second. Writes to either
// register are stored as usual but do not show while live values are on.

#include <chrono>
#include <cstdint>

#include "sim/sim_request.h"

class SimLiveValues {
public:
    explicit SimLiveValues(bool enabled);

    // The value a read of one element shows: stored, or the live value for the two registers.
    std::int32_t shown(const SimRequest &read, std::uint32_t address, std::int32_t stored,
                       std::uint64_t requestsReceived) const;

private:
    bool enabled_;
    std::chrono::steady_clock::time_point start_;
};

#endif
