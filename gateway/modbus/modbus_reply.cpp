// SPDX-License-Identifier: MIT
#include "gateway/modbus/modbus_reply.h"

#include "gateway/modbus/modbus_protocol.h"

namespace {
void putWord(std::vector<std::uint8_t> &bytes, int value)
{
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value));
}

// The MBAP header before a PDU, its length filled in once the PDU is there.
std::vector<std::uint8_t> headed(const MbapHeader &header, const std::vector<std::uint8_t> &pdu)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(modbus::kMbapHeaderLength + pdu.size());
    putWord(bytes, header.transaction);
    putWord(bytes, 0);
    putWord(bytes, static_cast<int>(pdu.size()) + 1);
    bytes.push_back(header.unit);
    bytes.insert(bytes.end(), pdu.begin(), pdu.end());
    return bytes;
}

std::vector<std::uint8_t> replyPdu(const ModbusRequest &request, const ModbusAnswer &answer)
{
    std::vector<std::uint8_t> pdu = {static_cast<std::uint8_t>(request.function)};
    switch (request.function) {
    case modbus::kReadCoils:
    case modbus::kReadDiscreteInputs: {
        pdu.push_back(static_cast<std::uint8_t>((answer.bits.size() + 7) / 8));
        pdu.resize(2 + (answer.bits.size() + 7) / 8, 0);
        for (std::size_t i = 0; i < answer.bits.size(); ++i) {
            if (answer.bits[i] != 0)
                pdu[2 + i / 8] = static_cast<std::uint8_t>(pdu[2 + i / 8] | 1 << (i % 8));
        }
        break;
    }
    case modbus::kReadHoldingRegisters:
    case modbus::kReadInputRegisters:
        pdu.push_back(static_cast<std::uint8_t>(answer.registers.size() * 2));
        for (const std::uint16_t value : answer.registers)
            putWord(pdu, value);
        break;
    case modbus::kWriteSingleCoil:
        putWord(pdu, request.address);
        putWord(pdu, request.bits.at(0) != 0 ? modbus::kCoilOn : modbus::kCoilOff);
        break;
    case modbus::kWriteSingleRegister:
        putWord(pdu, request.address);
        putWord(pdu, request.registers.at(0));
        break;
    default: // the multiple writes
        putWord(pdu, request.address);
        putWord(pdu, request.quantity);
        break;
    }
    return pdu;
}
} // namespace

std::vector<std::uint8_t> frameReply(const MbapHeader &header, const ModbusRequest &request,
                                     const ModbusAnswer &answer)
{
    if (answer.exception != 0)
        return frameException(header, request.function, answer.exception);
    return headed(header, replyPdu(request, answer));
}

std::vector<std::uint8_t> frameException(const MbapHeader &header, int function, int exception)
{
    return headed(header, {static_cast<std::uint8_t>(function | modbus::kExceptionBit),
                           static_cast<std::uint8_t>(exception)});
}
