// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_E2E_LOOPBACK_PEER_H
#define JETTER_TESTS_E2E_LOOPBACK_PEER_H

// Controllers of a test's own making on loopback TCP: a listening socket, and the serving of
// one connection in delimited frames, parsed with the simulated controller's frame code,
// where the test decides the answer to each request.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sim/sim_request.h"

// A socket listening on loopback, on a port the system picks. Connections complete in the
// kernel whether or not they are accepted.
class Listener {
public:
    Listener();
    ~Listener();
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;

    const std::string &address() const { return address_; }

    // The next connection, or -1 when none came in time.
    int accept(std::chrono::milliseconds timeout) const;

private:
    int fd_ = -1;
    std::string address_;
};

// How long a peer waits for the host's next connection after it closed one.
constexpr std::chrono::milliseconds kNextConnection(500);

// The bytes to send back for a request, or none to leave it unanswered.
using PeerAnswer = std::function<std::optional<std::vector<std::uint8_t>>(const SimRequest &)>;

// Accepts a connection and answers its delimited requests in order until the host closes it,
// then the next one the host opens within kNextConnection, for at most `timeout` in all;
// returns the requests served. A malformed request fails the test.
int serveDelimited(const Listener &listener, std::chrono::milliseconds timeout,
                   const PeerAnswer &answer);

#endif
