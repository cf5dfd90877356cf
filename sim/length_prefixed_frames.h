// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_LENGTH_PREFIXED_FRAMES_H
#define JETTER_SIM_LENGTH_PREFIXED_FRAMES_H

// The length-prefixed wire variant, seen from the controller: a length byte, a 20-byte header
// naming station, data type, address and count, the write data and a checksum. Registers are
// kept per station and data type.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/sim_request.h"

// Every field of a request's header as the frame carries it, whether or not the controller
// serves the frame: a checker compares them with what the host meant to send.
struct SimLengthPrefixedHeader {
    std::uint8_t length = 0; // byte 0, the frame's length as the frame claims it
    std::uint8_t hostId = 0;
    std::uint8_t frameCode = 0;
    std::uint8_t checkCode = 0;
    std::uint8_t station = 0;
    std::uint16_t dataType = 0;
    std::uint32_t address = 0;
    std::uint16_t count = 0;
    std::uint32_t param1 = 0;
    std::uint32_t param2 = 0;
};

// The header of a frame of at least 21 bytes; false for a shorter one.
bool readLengthPrefixedHeader(const std::uint8_t *bytes, std::size_t size,
                              SimLengthPrefixedHeader &header);

// Looks at the front of bytes: a whole request (parsed into request), a partial one, or bytes
// that start none. A frame is cut by its length byte, never at a 0xDA or 0xDB.
SimCut cutLengthPrefixedFrame(const std::uint8_t *bytes, std::size_t size, SimRequest &request);

// The reply to request; a read passes the values of its count elements.
std::vector<std::uint8_t> buildLengthPrefixedReply(const SimRequest &request,
                                                   const std::vector<std::int32_t> &values);

#endif
