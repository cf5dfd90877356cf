// SPDX-License-Identifier: MIT
#include "gateway/modbus/modbus_request.h"

#include <cstddef>
#include <cstdio>

#include "gateway/modbus/modbus_protocol.h"

namespace {
// A request of a fixed length: function code, address, quantity or value.
constexpr std::size_t kFixedLength = 5;
// A multiple write: function code, address, quantity, byte count, then the bytes.
constexpr std::size_t kWriteHeadLength = 6;

struct FunctionRule {
    int function;
    bool write;
    bool single; // one value in place of the quantity
    int maxQuantity;
};

constexpr FunctionRule kRules[] = {
    {modbus::kReadCoils, false, false, modbus::kMaxReadBits},
    {modbus::kReadDiscreteInputs, false, false, modbus::kMaxReadBits},
    {modbus::kReadHoldingRegisters, false, false, modbus::kMaxReadRegisters},
    {modbus::kReadInputRegisters, false, false, modbus::kMaxReadRegisters},
    {modbus::kWriteSingleCoil, true, true, 1},
    {modbus::kWriteSingleRegister, true, true, 1},
    {modbus::kWriteMultipleCoils, true, false, modbus::kMaxWriteBits},
    {modbus::kWriteMultipleRegisters, true, false, modbus::kMaxWriteRegisters},
};

const FunctionRule *ruleOf(int function)
{
    for (const FunctionRule &rule : kRules) {
        if (rule.function == function)
            return &rule;
    }
    return nullptr;
}

int word(const std::vector<std::uint8_t> &pdu, std::size_t at)
{
    return pdu[at] << 8 | pdu[at + 1];
}

bool isCoilWrite(int function)
{
    return function == modbus::kWriteSingleCoil || function == modbus::kWriteMultipleCoils;
}

ParsedRequest refused(ParsedRequest parsed, int exception)
{
    parsed.verdict = ParsedRequest::Verdict::Exception;
    parsed.exception = exception;
    return parsed;
}

// The length the function code and byte count imply; 0 when the PDU is too short to say.
std::size_t impliedLength(const FunctionRule &rule, const std::vector<std::uint8_t> &pdu)
{
    if (!rule.write || rule.single)
        return kFixedLength;
    return pdu.size() < kWriteHeadLength ? 0 : kWriteHeadLength + pdu[kWriteHeadLength - 1];
}

// The byte count a multiple write of `quantity` values carries.
int byteCountOf(int function, int quantity)
{
    return isCoilWrite(function) ? (quantity + 7) / 8 : quantity * 2;
}

void readValues(const std::vector<std::uint8_t> &pdu, ModbusRequest &request)
{
    if (request.function == modbus::kWriteSingleCoil) {
        request.bits = {static_cast<std::uint8_t>(word(pdu, 3) == modbus::kCoilOn)};
    } else if (request.function == modbus::kWriteSingleRegister) {
        request.registers = {static_cast<std::uint16_t>(word(pdu, 3))};
    } else if (request.function == modbus::kWriteMultipleCoils) {
        for (int i = 0; i < request.quantity; ++i)
            request.bits.push_back(
                (pdu[kWriteHeadLength + static_cast<std::size_t>(i / 8)] >> (i % 8)) & 1);
    } else {
        for (int i = 0; i < request.quantity; ++i)
            request.registers.push_back(static_cast<std::uint16_t>(
                word(pdu, kWriteHeadLength + 2 * static_cast<std::size_t>(i))));
    }
}
} // namespace

ParsedRequest parseRequest(const std::vector<std::uint8_t> &pdu)
{
    ParsedRequest parsed;
    if (pdu.empty()) {
        parsed.fault = "a request without a function code";
        return parsed;
    }
    ModbusRequest &request = parsed.request;
    request.function = pdu[0];
    if ((request.function & modbus::kExceptionBit) != 0) {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(request.function));
        parsed.fault = std::string("function code ") + code + " (the exception bit set)";
        return parsed;
    }
    const FunctionRule *rule = ruleOf(request.function);
    if (rule == nullptr)
        return refused(parsed, modbus::kIllegalFunction);
    if (pdu.size() != impliedLength(*rule, pdu))
        return refused(parsed, modbus::kIllegalDataValue);
    request.address = word(pdu, 1);
    request.quantity = rule->single ? 1 : word(pdu, 3);
    if (request.quantity < 1 || request.quantity > rule->maxQuantity)
        return refused(parsed, modbus::kIllegalDataValue);
    if (rule->write && !rule->single &&
        pdu[kWriteHeadLength - 1] != byteCountOf(request.function, request.quantity))
        return refused(parsed, modbus::kIllegalDataValue);
    if (request.function == modbus::kWriteSingleCoil && word(pdu, 3) != modbus::kCoilOn &&
        word(pdu, 3) != modbus::kCoilOff)
        return refused(parsed, modbus::kIllegalDataValue);
    if (request.address + request.quantity > modbus::kAddressSpace)
        return refused(parsed, modbus::kIllegalDataAddress);
    if (rule->write)
        readValues(pdu, request);
    parsed.verdict = ParsedRequest::Verdict::Request;
    return parsed;
}
