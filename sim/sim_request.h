// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_SIM_REQUEST_H
#define JETTER_SIM_SIM_REQUEST_H

// What one request frame asks of the controller, whichever wire variant carried it. The frame
// parsers fill it in; the controller serves it; the same parser builds the reply from it.

#include <cstddef>
#include <cstdint>
#include <vector>

// How a register's value travels in a reply.
enum class SimValueGroup {
    Bit,       // data types 0-2: 0 or 1
    ShortWord, // data types 3-5: 24 bits, two's complement
    LongWord,  // data types 6-8: 32 bits, two's complement
};

// The register space of a delimited port, named by the lowest data type its commands serve.
// Length-prefixed frames name the data type itself, 0 to 8.
enum SimDelimitedSpace : int {
    SimSpaceG = 0,    // "G"
    SimSpaceHIJ = 1,  // "H" read, "I"/"J" set/clear
    SimSpaceKLM = 2,  // "K" read, "L"/"M" set/clear
    SimSpaceQR = 3,   // "Q" read, "R" write
    SimSpace7E7F = 6, // 0x7E read, 0x7F write
};

// The station of a delimited request: its frames name none, a port serves one.
constexpr int SimNoStation = -1;

struct SimRequest {
    bool isWrite = false;
    int station = SimNoStation;
    int space = 0; // the data type (length-prefixed) or a SimDelimitedSpace
    SimValueGroup group = SimValueGroup::Bit;
    std::uint32_t address = 0;        // the first element
    std::uint32_t count = 0;          // reads: elements asked for
    std::vector<std::int32_t> values; // writes: elements from address on
    std::uint8_t command = 0;         // delimited: the command byte, echoed in the reply
};

// What the front of the received bytes holds.
enum class SimCutResult {
    NeedMore,  // a frame may start here; wait for more bytes
    Malformed, // no request starts here; drop one byte and look again
    Request,   // a well-formed request of `length` bytes, parsed into the SimRequest
};

struct SimCut {
    SimCutResult result = SimCutResult::NeedMore;
    std::size_t length = 0;
};

#endif
