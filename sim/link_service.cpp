// SPDX-License-Identifier: MIT
#include "sim/link_service.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace {
bool writeAll(int fd, const std::vector<std::uint8_t> &bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Nothing when every reply went out, else why the link ends.
std::optional<LinkEnd> sendReplies(int fd, const std::vector<SimReply> &replies,
                                   const SimStopSignal &stop)
{
    for (const SimReply &reply : replies) {
        if (!waitUnlessStopped(reply.delayMs, stop))
            return LinkEnd::Stopped;
        if (!writeAll(fd, reply.bytes))
            return LinkEnd::PeerLeft;
    }
    return std::nullopt;
}
} // namespace

bool waitUnlessStopped(int ms, const SimStopSignal &stop)
{
    if (ms <= 0)
        return !stop.requested();
    pollfd waiting = {stop.fd(), POLLIN, 0};
    int ready;
    do
        ready = poll(&waiting, 1, ms);
    while (ready < 0 && errno == EINTR && !stop.requested());
    return ready == 0;
}

LinkEnd serveLink(int fd, SimController &controller, const SimStopSignal &stop, int listener)
{
    std::uint8_t buffer[4096];
    for (;;) {
        pollfd waiting[3] = {{fd, POLLIN, 0}, {stop.fd(), POLLIN, 0}, {listener, POLLIN, 0}};
        const int ready = poll(waiting, listener >= 0 ? 3 : 2, kIdleResetMs);
        if (stop.requested())
            return LinkEnd::Stopped;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return LinkEnd::Failed;
        // A client that reconnects is served at once, even while an old connection of its
        // stays half open and would hold the controller for good.
        if (listener >= 0 && (waiting[2].revents & POLLIN) != 0)
            return LinkEnd::Replaced;
        if (ready == 0) {
            controller.resetInput(); // nothing came for kIdleResetMs
            continue;
        }
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (stop.requested())
            return LinkEnd::Stopped;
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n == 0)
            return LinkEnd::PeerLeft;
        if (n < 0)
            return errno == ECONNRESET ? LinkEnd::PeerLeft : LinkEnd::Failed;
        const auto replies = controller.receive(buffer, static_cast<std::size_t>(n));
        if (const auto end = sendReplies(fd, replies, stop))
            return *end;
    }
}
