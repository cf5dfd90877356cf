// SPDX-License-Identifier: MIT
#include "sim/link_service.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <unistd.h>

#include "sim/paced_replies.h"

LinkEnd serveLink(int fd, SimController &controller, const SimLineSettings &lineSettings,
                  const SimStopSignal &stop, int listener)
{
    SimLine line(lineSettings); // a new link starts with a quiet line
    if (line.emulated())
        keepWaitsPrecise();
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
        const SimLine::Clock::time_point readAt = SimLine::Clock::now();
        if (stop.requested())
            return LinkEnd::Stopped;
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n == 0)
            return LinkEnd::PeerLeft;
        if (n < 0)
            return errno == ECONNRESET ? LinkEnd::PeerLeft : LinkEnd::Failed;
        const auto replies = controller.receive(buffer, static_cast<std::size_t>(n));
        const auto requestEnd = line.received(readAt, static_cast<std::size_t>(n));
        if (const auto end = sendPacedReplies(fd, replies, line, requestEnd, stop))
            return *end;
    }
}
