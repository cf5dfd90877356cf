// SPDX-License-Identifier: MIT
#include "gateway/modbus_client.h"

#include <cerrno>
#include <thread>

// Wraps one libmodbus TCP connection, opened here and held until destruction, so that a test sees
// a call's outcome as a single number. The typed reads and writes hand the library's result to
// status(), while raw() takes the exception out of the reply bytes itself. waitForGood() repeats a
// register read until it succeeds. A failed connect does not throw; connected() tells.
ModbusClient::ModbusClient(int port, std::chrono::milliseconds timeout)
{
    context_ = modbus_new_tcp("127.0.0.1", port);
    if (context_ == nullptr)
        return;
    const auto ms = static_cast<std::uint32_t>(timeout.count());
    // The library takes seconds and microseconds: 2500 ms becomes 2 and 500000.
    modbus_set_response_timeout(context_, ms / 1000, (ms % 1000) * 1000);
    connected_ = modbus_connect(context_) == 0;
}

ModbusClient::~ModbusClient()
{
    if (context_ != nullptr) {
        modbus_close(context_);
        modbus_free(context_);
    }
}

// Must run straight after the library call, before anything else can change errno. The library
// reports an exception as MODBUS_ENOBASE plus its code, so illegal data address arrives as base +
// 2 and returns 2; a timeout lies outside that range and returns -1.
int ModbusClient::status(int result) const
{
    if (result >= 0)
        return 0;
    if (errno > MODBUS_ENOBASE && errno < MODBUS_ENOBASE + 64)
        return errno - MODBUS_ENOBASE;
    return -1;
}

ModbusReply ModbusClient::readHolding(int address, int count)
{
    ModbusReply reply;
    // The library writes into this buffer, so it needs its full size beforehand. After a failure
    // it still holds count values, so look at the exception first.
    reply.values.resize(static_cast<std::size_t>(count));
    reply.exception = status(modbus_read_registers(context_, address, count, reply.values.data()));
    return reply;
}

ModbusReply ModbusClient::readInput(int address, int count)
{
    ModbusReply reply;
    reply.values.resize(static_cast<std::size_t>(count));
    reply.exception =
        status(modbus_read_input_registers(context_, address, count, reply.values.data()));
    return reply;
}

ModbusReply ModbusClient::readCoils(int address, int count)
{
    // The library stores one bit per byte, hence a byte buffer that is widened into the 16-bit
    // values afterwards.
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(count));
    ModbusReply reply;
    reply.exception = status(modbus_read_bits(context_, address, count, bits.data()));
    reply.values.assign(bits.begin(), bits.end());
    return reply;
}

ModbusReply ModbusClient::readDiscrete(int address, int count)
{
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(count));
    ModbusReply reply;
    reply.exception = status(modbus_read_input_bits(context_, address, count, bits.data()));
    reply.values.assign(bits.begin(), bits.end());
    return reply;
}

int ModbusClient::writeRegister(int address, std::uint16_t value)
{
    return status(modbus_write_register(context_, address, value));
}

int ModbusClient::writeRegisters(int address, const std::vector<std::uint16_t> &values)
{
    return status(
        modbus_write_registers(context_, address, static_cast<int>(values.size()), values.data()));
}

int ModbusClient::writeCoil(int address, bool value)
{
    return status(modbus_write_bit(context_, address, value ? 1 : 0));
}

int ModbusClient::writeCoils(int address, const std::vector<std::uint8_t> &values)
{
    return status(
        modbus_write_bits(context_, address, static_cast<int>(values.size()), values.data()));
}

int ModbusClient::raw(int function, const std::vector<std::uint8_t> &data)
{
    // A raw request starts with the unit id, here 1, and the function code; the library puts the
    // TCP header in front.
    std::vector<std::uint8_t> request = {1, static_cast<std::uint8_t>(function)};
    request.insert(request.end(), data.begin(), data.end());
    if (modbus_send_raw_request(context_, request.data(), static_cast<int>(request.size())) < 0)
        return -1;
    std::uint8_t reply[MODBUS_TCP_MAX_ADU_LENGTH];
    const int length = modbus_receive_confirmation(context_, reply);
    if (length < 0)
        return -1;
    const int header = modbus_get_header_length(context_);
    // The function code comes right after the header. A refusal sets its high bit, so function 3
    // returns as 0x83, with the exception code in the next byte.
    return (reply[header] & 0x80) != 0 ? reply[header + 1] : 0;
}

bool ModbusClient::waitForGood(bool holding, int address, int count,
                               std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    // The limit is checked between reads, so a read already waiting for its reply can run past it.
    // Exceptions and missing replies are both retried.
    while (std::chrono::steady_clock::now() < until) {
        const ModbusReply reply = holding ? readHolding(address, count) : readInput(address, count);
        if (reply.exception == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
