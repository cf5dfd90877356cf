// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MODBUS_MODBUS_REPLY_H
#define JETTER_GATEWAY_MODBUS_MODBUS_REPLY_H

// The reply to one request, framed for the wire from the request's record and its answer:
// the MBAP header with the request's transaction and unit identifiers, then the PDU.
//
// | request         | reply PDU                                                |
// |-----------------|----------------------------------------------------------|
// | 1, 2            | fc, byte count, the bits, 8 a byte from the lowest bit   |
// | 3, 4            | fc, byte count, the registers, most significant byte first |
// | 5, 6            | the request: fc, address, value                          |
// | 15, 16          | fc, address, quantity                                    |
// | an exception    | fc | 0x80, exception code                                |

#include <cstdint>
#include <vector>

#include "gateway/modbus/mbap_framer.h"
#include "gateway/modbus/modbus_request.h"
#include "gateway/modbus/modbus_requests.h"

std::vector<std::uint8_t> frameReply(const MbapHeader &header, const ModbusRequest &request,
                                     const ModbusAnswer &answer);

std::vector<std::uint8_t> frameException(const MbapHeader &header, int function, int exception);

#endif
