// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MODBUS_MODBUS_PROTOCOL_H
#define JETTER_GATEWAY_MODBUS_MODBUS_PROTOCOL_H

// The numbers of the Modbus application protocol and its TCP framing that the server uses.

#include <cstddef>

namespace modbus {

// The function codes the gateway serves; every other one is answered with exception 1.
constexpr int kReadCoils = 0x01;
constexpr int kReadDiscreteInputs = 0x02;
constexpr int kReadHoldingRegisters = 0x03;
constexpr int kReadInputRegisters = 0x04;
constexpr int kWriteSingleCoil = 0x05;
constexpr int kWriteSingleRegister = 0x06;
constexpr int kWriteMultipleCoils = 0x0F;
constexpr int kWriteMultipleRegisters = 0x10;
// Set in a reply's function code: the reply is an exception. No request has it set.
constexpr int kExceptionBit = 0x80;

constexpr int kIllegalFunction = 1;
constexpr int kIllegalDataAddress = 2;
constexpr int kIllegalDataValue = 3; // also a request whose length does not match its content
constexpr int kServerFailure = 4;
constexpr int kGatewayPathUnavailable = 10; // a unit identifier that reaches no station
constexpr int kGatewayTargetFailed = 11;

// Quantities a request may ask for: what fits in one reply or request of at most 253 bytes.
constexpr int kMaxReadBits = 2000;
constexpr int kMaxReadRegisters = 125;
constexpr int kMaxWriteBits = 1968;
constexpr int kMaxWriteRegisters = 123;
constexpr int kAddressSpace = 65536;

// A single-coil write's value: on or off, nothing else.
constexpr int kCoilOn = 0xFF00;
constexpr int kCoilOff = 0x0000;

// MBAP header: transaction (2), protocol identifier (2, always 0), length (2: the bytes that
// follow it, the unit identifier and the PDU), unit identifier (1).
constexpr std::size_t kMbapHeaderLength = 7;
constexpr int kMinMbapLength = 2;   // the unit identifier and a function code
constexpr int kMaxMbapLength = 254; // the unit identifier and a PDU of at most 253 bytes
constexpr std::size_t kMaxAduLength = kMbapHeaderLength - 1 + kMaxMbapLength; // 260

} // namespace modbus

#endif
