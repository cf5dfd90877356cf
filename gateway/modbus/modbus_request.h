// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MODBUS_MODBUS_REQUEST_H
#define JETTER_GATEWAY_MODBUS_MODBUS_REQUEST_H

// One request's PDU parsed once into a plain record, which both the answer
// (modbus/modbus_requests.h) and the reply (modbus/modbus_reply.h) use.
//
// | function                       | PDU                                      | quantity  |
// |--------------------------------|------------------------------------------|-----------|
// | 1, 2 read coils / inputs       | fc, address, quantity: 5 bytes           | 1 to 2000 |
// | 3, 4 read holding / input regs | fc, address, quantity: 5 bytes           | 1 to 125  |
// | 5 write single coil            | fc, address, 0xFF00 or 0x0000: 5 bytes   | 1         |
// | 6 write single register        | fc, address, value: 5 bytes              | 1         |
// | 15 write multiple coils        | fc, address, quantity, n, n bytes: 6 + n | 1 to 1968 |
// | 16 write multiple registers    | fc, address, quantity, n, n bytes: 6 + n | 1 to 123  |
//
// In this order, as the Modbus application protocol checks:
// - a function code of 0x80 or above: malformed (no request has one), the connection closes;
// - any other code not in the table: exception 1;
// - a PDU whose length differs from the one its function code and byte count imply,
//   a quantity outside the table, a byte count that does not match the quantity, a coil
//   value other than on or off: exception 3;
// - an address range that passes 65535: exception 2.

#include <cstdint>
#include <string>
#include <vector>

struct ModbusRequest {
    int function = 0;
    int address = 0;
    int quantity = 0;                     // 1 for the single writes
    std::vector<std::uint16_t> registers; // the values of a register write
    std::vector<std::uint8_t> bits;       // the values of a coil write, 0 or 1 each
};

struct ParsedRequest {
    enum class Verdict {
        Request,   // `request` is to be answered
        Exception, // answered with `exception`, nothing in it acted on
        Close,     // malformed beyond an answer: `fault` says why
    };
    Verdict verdict = Verdict::Close;
    ModbusRequest request; // its function code is set for an exception too
    int exception = 0;
    std::string fault;
};

ParsedRequest parseRequest(const std::vector<std::uint8_t> &pdu);

#endif
