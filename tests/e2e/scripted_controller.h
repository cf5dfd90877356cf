// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_E2E_SCRIPTED_CONTROLLER_H
#define JETTER_TESTS_E2E_SCRIPTED_CONTROLLER_H

// A controller written in the tests, for hosts that run as child processes, on loopback TCP
// or on a pseudo-terminal, whose registers hold fixed values. It answers delimited requests
// in order with the simulated controller's frame parser and reply builder, and the test
// decides how each reply goes out: late, a byte at a time, with bytes too many, or not at
// all. It serves on a thread of its own; every wait is bounded.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "host_program.h"
#include "loopback_peer.h"
#include "sim/sim_request.h"

// How one reply goes out.
struct ReplyPlan {
    std::chrono::milliseconds delay{0}; // before its first byte
    bool byteByByte = false;            // one write a byte, `pause` apart
    std::chrono::milliseconds pause{0}; // between the bytes
    std::vector<std::uint8_t> extra;    // sent right behind the reply, in the same write
    bool withheld = false;              // not sent at all
};

class ScriptedController {
public:
    enum class Transport { Tcp, Pty };
    using Registers = std::map<std::pair<int, std::uint32_t>, std::int32_t>; // (space, address)
    // The plan for the reply to a request; `number` counts the requests served, from 1.
    using Plan = std::function<ReplyPlan(const SimRequest &request, int number)>;

    // `answersPerConnection`: requests a TCP connection is served before it is closed; 0
    // closes each one as soon as it is accepted, -1 never.
    ScriptedController(Transport transport, Registers registers, Plan plan = {},
                       int answersPerConnection = -1);
    ~ScriptedController();
    ScriptedController(const ScriptedController &) = delete;
    ScriptedController &operator=(const ScriptedController &) = delete;

    // The link options of jetter-host: --tcp 127.0.0.1:PORT, or --serial /dev/pts/N.
    std::vector<std::string> linkOptions() const;
    const std::string &address() const { return address_; }

    // Ends the serving; the figures below are final after it.
    void stop();

    int requests() const { return requests_; }
    int malformed() const { return malformed_; }
    std::int32_t value(int space, std::uint32_t address) const;
    // When each TCP connection was accepted.
    std::vector<std::chrono::steady_clock::time_point> connections() const;

private:
    void serveTcp();
    void servePty();
    // Serves one open descriptor until it closes, the count of answers is reached or stop().
    void serve(int fd);
    void answer(int fd, const SimRequest &request);

    Transport transport_;
    Plan plan_;
    int answersPerConnection_;
    std::unique_ptr<Listener> listener_;
    int ptyPrimary_ = -1;
    int ptyDevice_ = -1;
    std::string address_;

    mutable std::mutex mutex_;
    Registers registers_;
    std::vector<std::chrono::steady_clock::time_point> connections_;
    std::atomic<int> requests_{0};
    std::atomic<int> malformed_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

#endif
