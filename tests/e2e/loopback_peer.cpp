// SPDX-License-Identifier: MIT
#include "loopback_peer.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sim/delimited_frames.h"

using std::chrono::milliseconds;

Listener::Listener()
{
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The zeroed address asks for port 0, so the kernel picks a free port; getsockname writes it
    // back into the same struct for address_.
    if (bind(fd_, reinterpret_cast<sockaddr *>(&address), size) != 0 || listen(fd_, 4) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &size) != 0)
        ADD_FAILURE() << "cannot listen on loopback";
    address_ = "127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

Listener::~Listener()
{
    close(fd_);
}

int Listener::accept(milliseconds timeout) const
{
    // The listening socket blocks, so poll bounds the wait; the caller owns the returned
    // descriptor and closes it.
    pollfd ready = {fd_, POLLIN, 0};
    return poll(&ready, 1, static_cast<int>(timeout.count())) > 0
               ? ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)
               : -1;
}

int serveDelimited(const Listener &listener, milliseconds timeout, const PeerAnswer &answer)
{
    // Taken before the first accept, so waiting for the host uses up part of the same time.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int connection = listener.accept(timeout);
    if (connection < 0) {
        ADD_FAILURE() << "the host did not connect";
        return 0;
    }
    int requests = 0;
    std::vector<std::uint8_t> input;
    while (connection >= 0 && std::chrono::steady_clock::now() < deadline) {
        pollfd ready = {connection, POLLIN, 0};
        // Waking at least every 100 ms lets the loop check the deadline while the host is quiet.
        if (poll(&ready, 1, 100) <= 0)
            continue;
        std::uint8_t chunk[256];
        const ssize_t got = recv(connection, chunk, sizeof chunk, 0);
        if (got <= 0) {
            // A host that closes the connection after a timeout opens the next one at once.
            close(connection);
            // Half a request left from the closed connection must not be joined to the next one's
            // first bytes.
            input.clear();
            connection = listener.accept(kNextConnection);
            continue;
        }
        input.insert(input.end(), chunk, chunk + got);
        SimRequest request;
        SimCut cut;
        // One recv may bring several requests or part of one; an unfinished rest stays in input
        // for the next chunk.
        while ((cut = cutDelimitedFrame(input.data(), input.size(), request)).result ==
               SimCutResult::Request) {
            input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(cut.length));
            // Counted before the answer is chosen, so unanswered requests count too.
            ++requests;
            // With MSG_NOSIGNAL, a reply to a host that has already hung up fails instead of
            // raising SIGPIPE.
            if (const std::optional<std::vector<std::uint8_t>> reply = answer(request))
                static_cast<void>(send(connection, reply->data(), reply->size(), MSG_NOSIGNAL));
        }
        EXPECT_NE(cut.result, SimCutResult::Malformed) << "a malformed request";
    }
    // Still open only when the deadline ended the loop.
    if (connection >= 0)
        close(connection);
    return requests;
}
