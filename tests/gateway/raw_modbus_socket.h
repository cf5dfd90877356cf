// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_GATEWAY_RAW_MODBUS_SOCKET_H
#define JETTER_TESTS_GATEWAY_RAW_MODBUS_SOCKET_H

// A bare TCP connection to the gateway's Modbus port, for clients no library would be: bytes
// sent as the test writes them, a byte at a time, never read, or held idle. Every wait is
// bounded.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

class RawModbusSocket {
public:
    // Connects to HOST:PORT ("127.0.0.1" or "::1"); `receiveBuffer`, when above 0, is set
    // before the connect, so that a client that does not read fills up soon.
    explicit RawModbusSocket(int port, const std::string &host = "127.0.0.1",
                             int receiveBuffer = 0);
    ~RawModbusSocket();
    RawModbusSocket(const RawModbusSocket &) = delete;
    RawModbusSocket &operator=(const RawModbusSocket &) = delete;

    bool connected() const { return connected_; }

    // Sends all of it; false when the connection is gone.
    bool send(const Bytes &bytes);
    // Sends what the system takes now, without waiting; the bytes taken.
    std::size_t sendSome(const Bytes &bytes);

    // One reply's bytes (its MBAP header says how many); none when the connection closed or
    // nothing whole came in time.
    std::optional<Bytes> reply(std::chrono::milliseconds limit);
    // Whether the gateway closed the connection within the time (what it sent is dropped).
    bool closedWithin(std::chrono::milliseconds limit);

    void close();

private:
    // Reads into the buffer until it holds `count` bytes; false at the end or the deadline.
    bool fill(std::size_t count, std::chrono::steady_clock::time_point deadline);

    int fd_ = -1;
    bool connected_ = false;
    bool ended_ = false;
    Bytes buffer_;
};

// A request: MBAP header (transaction `transaction`, protocol 0, unit 1) and the PDU.
Bytes modbusRequest(const Bytes &pdu, std::uint16_t transaction = 1);

// The PDU of a read of `quantity` registers or bits from `address` with `function`.
Bytes readPdu(int function, int address, int quantity);

#endif
