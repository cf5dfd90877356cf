// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_DELIMITED_FRAMES_H
#define JETTER_SIM_DELIMITED_FRAMES_H

// The delimited wire variant, seen from the controller: 0xDA, a command, an address, perhaps a
// value, a checksum and 0xDB. The frames name no station (a port serves one) and several data
// types share a command, so each command group has one address space (SimDelimitedSpace).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/sim_request.h"

// Looks at the front of bytes: a whole request (parsed into request), a partial one, or bytes
// that start none. A frame is cut by its command's fixed length, never at a 0xDB.
SimCut cutDelimitedFrame(const std::uint8_t *bytes, std::size_t size, SimRequest &request);

// The reply to request; a read passes the value of its one element in values.
std::vector<std::uint8_t> buildDelimitedReply(const SimRequest &request,
                                              const std::vector<std::int32_t> &values);

#endif
