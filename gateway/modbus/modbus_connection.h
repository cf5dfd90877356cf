// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MODBUS_MODBUS_CONNECTION_H
#define JETTER_GATEWAY_MODBUS_MODBUS_CONNECTION_H

// One client's connection, served on a thread of its own: reads requests framed by their MBAP
// headers (modbus/mbap_framer.h), answers each in turn (modbus/modbus_exchange.h) and sends
// its reply before reading on, so that at most one reply is held for a client. It ends when
//
// | what                                                        | log                |
// |-------------------------------------------------------------|--------------------|
// | the client closes                                           | -                  |
// | a header the framing refuses, a function code of 0x80 or up | warning, with why  |
// | no request within the idle timeout                          | info               |
// | a request begun and not whole within the request timeout    | warning            |
// | a reply not taken within the request timeout (not reading)  | warning            |
// | the server stops, or shuts the socket down to make room     | -                  |

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gateway/log/log.h"
#include "gateway/modbus/mbap_framer.h"
#include "gateway/modbus/modbus_requests.h"

struct ConnectionLimits {
    std::chrono::milliseconds idleTimeout{60000};
    std::chrono::milliseconds requestTimeout{2000};
};

class ModbusConnection {
public:
    using Clock = std::chrono::steady_clock;
    using Log = std::function<void(LogLevel, const std::string &)>;

    // `fd`: the client's socket, non-blocking; the caller closes it once run() has returned.
    // `stopFd` turns readable when the server stops. `peer` names the client in the log.
    ModbusConnection(int fd, std::string peer, const ModbusRequests &requests,
                     const ConnectionLimits &limits, int stopFd, Log log);

    // Serves the client until the connection ends; on the connection's thread.
    void run();

    // Any thread: how long the connection has been idle (nothing under way, nothing asked
    // since the last reply); none while a request is under way.
    std::optional<Clock::duration> idleFor(Clock::time_point now) const;

    const std::string &peer() const { return peer_; }

private:
    enum class Wait { Ready, Stop, TimedOut, Failed };

    Wait waitFor(short events, Clock::time_point deadline) const;
    // Answers every whole request the bytes so far hold; false when the connection ends.
    bool answerWhole(bool &answered);
    bool sendAll(const std::vector<std::uint8_t> &bytes);
    void setIdle(bool idle, Clock::time_point since);

    int fd_;
    std::string peer_;
    const ModbusRequests &requests_;
    ConnectionLimits limits_;
    int stopFd_;
    Log log_;
    MbapFramer framer_; // the connection's thread only
    std::atomic<bool> busy_{false};
    std::atomic<Clock::rep> idleSince_{0};
};

#endif
