// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MODBUS_MODBUS_EXCHANGE_H
#define JETTER_GATEWAY_MODBUS_MODBUS_EXCHANGE_H

// What the server does with one whole request (modbus/mbap_framer.h): parses it once, answers
// it and frames the reply, or closes the connection for a request no reply fits.

#include <cstdint>
#include <string>
#include <vector>

#include "gateway/modbus/mbap_framer.h"
#include "gateway/modbus/modbus_requests.h"

struct FrameOutcome {
    bool close = false;
    std::string fault;               // why, when closing
    std::vector<std::uint8_t> reply; // to send, when not closing
};

FrameOutcome respond(const ModbusRequests &requests, const MbapFrame &frame);

#endif
