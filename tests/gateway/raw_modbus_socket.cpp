// SPDX-License-Identifier: MIT
#include "gateway/raw_modbus_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

using Clock = std::chrono::steady_clock;

// Opens one blocking TCP connection and exchanges raw bytes over it, while modbusRequest and
// readPdu build frames to send. Received bytes collect in buffer_, which fill alone extends: reply
// cuts one whole frame off its front and keeps the rest for the next call, whereas closedWithin
// throws the contents away. Once recv reports the end or an error, ended_ stays set and fill reads
// no more.
RawModbusSocket::RawModbusSocket(int port, const std::string &host, int receiveBuffer)
{
    const bool v6 = host.find(':') != std::string::npos;
    fd_ = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0)
        return;
    if (receiveBuffer > 0)
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (v6) {
        auto *ip = reinterpret_cast<sockaddr_in6 *>(&address);
        ip->sin6_family = AF_INET6;
        ip->sin6_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET6, host.c_str(), &ip->sin6_addr);
        length = sizeof *ip;
    } else {
        auto *ip = reinterpret_cast<sockaddr_in *>(&address);
        ip->sin_family = AF_INET;
        ip->sin_port = htons(static_cast<std::uint16_t>(port));
        inet_pton(AF_INET, host.c_str(), &ip->sin_addr);
        length = sizeof *ip;
    }
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr *>(&address), length) == 0;
}

RawModbusSocket::~RawModbusSocket()
{
    close();
}

void RawModbusSocket::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // With -1 here, the destructor after an explicit close does not close a descriptor number that
    // may be in use again.
    fd_ = -1;
}

bool RawModbusSocket::send(const Bytes &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // The system may take only part of the bytes, so the loop goes on from sent. MSG_NOSIGNAL
        // makes a broken connection an error return instead of a SIGPIPE that would end the test
        // program.
        const ssize_t done = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        sent += static_cast<std::size_t>(done);
    }
    return true;
}

std::size_t RawModbusSocket::sendSome(const Bytes &bytes)
{
    // A full send buffer and an error both come back as 0.
    const ssize_t done = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return done > 0 ? static_cast<std::size_t>(done) : 0;
}

bool RawModbusSocket::fill(std::size_t count, Clock::time_point deadline)
{
    while (buffer_.size() < count) {
        if (ended_)
            return false;
        pollfd waitFor{fd_, POLLIN, 0};
        // Rounded up, since 0.4 ms left would otherwise become a poll of 0 that gives up early.
        // Past the deadline the wait is 0, which still picks up bytes already there.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (::poll(&waitFor, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0)
            return false;
        std::uint8_t chunk[4096];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ended_ = true;
            return false;
        }
        buffer_.insert(buffer_.end(), chunk, chunk + got);
    }
    return true;
}

std::optional<Bytes> RawModbusSocket::reply(std::chrono::milliseconds limit)
{
    const Clock::time_point deadline = Clock::now() + limit;
    if (!fill(6, deadline))
        return std::nullopt;
    // The length field counts the bytes after the first six: 00 07 there makes a whole frame of 13
    // bytes.
    const std::size_t whole = 6u + static_cast<std::size_t>(buffer_[4] << 8 | buffer_[5]);
    if (!fill(whole, deadline))
        return std::nullopt;
    Bytes one(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(whole));
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(whole));
    return one;
}

bool RawModbusSocket::closedWithin(std::chrono::milliseconds limit)
{
    const Clock::time_point deadline = Clock::now() + limit;
    // Emptying the buffer makes fill read again on each pass, so data that arrives only restarts
    // the wait for the end.
    do {
        buffer_.clear();
        fill(1, deadline);
    } while (!ended_ && Clock::now() < deadline);
    return ended_;
}

Bytes modbusRequest(const Bytes &pdu, std::uint16_t transaction)
{
    // The unit identifier counts too: the five bytes of readPdu give length 6 and a request of 12
    // bytes.
    const auto length = static_cast<std::uint16_t>(pdu.size() + 1);
    // Transaction, protocol 0, length, unit identifier 1, then the PDU.
    Bytes bytes = {static_cast<std::uint8_t>(transaction >> 8),
                   static_cast<std::uint8_t>(transaction),
                   0,
                   0,
                   static_cast<std::uint8_t>(length >> 8),
                   static_cast<std::uint8_t>(length),
                   1};
    bytes.insert(bytes.end(), pdu.begin(), pdu.end());
    return bytes;
}

Bytes readPdu(int function, int address, int quantity)
{
    return {static_cast<std::uint8_t>(function), static_cast<std::uint8_t>(address >> 8),
            static_cast<std::uint8_t>(address), static_cast<std::uint8_t>(quantity >> 8),
            static_cast<std::uint8_t>(quantity)};
}
