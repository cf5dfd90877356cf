// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_GATEWAY_MODBUS_CLIENT_H
#define JETTER_TESTS_GATEWAY_MODBUS_CLIENT_H

// A libmodbus TCP client on loopback for the tests: each call gives the values read, or the
// Modbus exception code the gateway answered (0: a normal reply, -1: no reply at all).

#include <modbus/modbus.h>

#include <chrono>
#include <cstdint>
#include <vector>

struct ModbusReply {
    int exception = -1;
    std::vector<std::uint16_t> values; // registers, or bits as 0 and 1
};

class ModbusClient {
public:
    explicit ModbusClient(int port, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    ~ModbusClient();
    ModbusClient(const ModbusClient &) = delete;
    ModbusClient &operator=(const ModbusClient &) = delete;

    bool connected() const { return connected_; }

    ModbusReply readHolding(int address, int count);
    ModbusReply readInput(int address, int count);
    ModbusReply readCoils(int address, int count);
    ModbusReply readDiscrete(int address, int count);
    int writeRegister(int address, std::uint16_t value);
    int writeRegisters(int address, const std::vector<std::uint16_t> &values);
    int writeCoil(int address, bool value);
    int writeCoils(int address, const std::vector<std::uint8_t> &values);
    // A request of a function code of its own, with `data` after it; the exception or 0.
    int raw(int function, const std::vector<std::uint8_t> &data);

    // Reads holding or input registers until they come back normally; false when the time
    // is up.
    bool waitForGood(bool holding, int address, int count, std::chrono::milliseconds limit);

private:
    int status(int result) const;

    modbus_t *context_ = nullptr;
    bool connected_ = false;
};

#endif
