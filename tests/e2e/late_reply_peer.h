// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_E2E_LATE_REPLY_PEER_H
#define JETTER_TESTS_E2E_LATE_REPLY_PEER_H

// A jetter-sim that answers every request k reply timeouts late, for the late-reply tests of
// jetter-host and jetter-gateway: four tags, each register with a value of its own (kept in
// a state file the peer starts from), on one of three links:
//
// | peer          | jetter-sim                         | the host's link                  |
// |---------------|------------------------------------|----------------------------------|
// | TcpDropping   | --listen                           | TCP                              |
// | TcpForwarding | --listen --forward-late --baud 9600 | TCP, the line's baud given       |
// | Pty           | --pty --baud 9600                  | serial, the line's baud given    |
//
// The counts say what was shown: good and the tag's own value, uncertain, not good (stale,
// given up, never read), and good but another register's value (wrong).

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "host_program.h"

enum class LatePeer { TcpDropping, TcpForwarding, Pty };

// k for a peer whose every reply is 0 to 5 reply timeouts late, at random.
constexpr double kRandomDelay = -1;

// The reply timeout of these runs, and the line's baud rate where it is given.
constexpr int kLateTimeoutMs = 50;
constexpr int kLateBaud = 9600;

struct LateCounts {
    int good = 0;
    int uncertain = 0;
    int notGood = 0;
    int wrong = 0;

    std::string text() const;
};

class LatePeerRun {
public:
    LatePeerRun(LatePeer peer, double k, const std::string &framing);

    // jetter-host's link options, and its --tag options.
    std::vector<std::string> hostLink() const;
    std::vector<std::string> tagOptions() const;
    // The gateway's [link] table, and its [[tag]] tables.
    std::string gatewayLink() const;
    std::string gatewayTags() const;

    // Every tag of every cycle event.
    LateCounts countCycles(const HostResult &result) const;
    // One tag's MQTT payload (a tag named tN).
    void countPayload(const std::string &tag, const nlohmann::json &payload,
                      LateCounts &counts) const;

    static constexpr int kTags = 4;

private:
    void count(int tag, const std::string &quality, long long value, LateCounts &counts) const;

    LatePeer peer_;
    std::unique_ptr<TemporaryFile> state_;
    SimProgram sim_;
};

#endif
