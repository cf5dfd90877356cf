// SPDX-License-Identifier: MIT
#include "sim/paced_replies.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
using Clock = SimLine::Clock;

bool writeAll(int fd, const std::uint8_t *bytes, std::size_t size)
{
    std::size_t sent = 0;
    while (sent < size) {
        const ssize_t n = write(fd, bytes + sent, size - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes `reply` byte by byte as the line lets each out; false with the link's end in `end`.
bool sendOne(int fd, const std::vector<std::uint8_t> &reply, const SimLine &line,
             Clock::time_point start, const SimStopSignal &stop, LinkEnd &end)
{
    std::size_t sent = 0;
    while (sent < reply.size()) {
        if (!waitUntilUnlessStopped(line.byteDue(start, sent), stop)) {
            end = LinkEnd::Stopped;
            return false;
        }
        // Every byte whose time has come, in one write.
        const Clock::time_point now = Clock::now();
        std::size_t due = sent + 1;
        while (due < reply.size() && line.byteDue(start, due) <= now)
            ++due;
        if (!writeAll(fd, reply.data() + sent, due - sent)) {
            end = LinkEnd::PeerLeft;
            return false;
        }
        sent = due;
    }
    return true;
}
} // namespace

void keepWaitsPrecise()
{
    // The kernel may end a timed wait up to 50 us late by default, more than half a character
    // at 115200 baud.
    prctl(PR_SET_TIMERSLACK, 1UL);
}

bool waitUntilUnlessStopped(Clock::time_point deadline, const SimStopSignal &stop)
{
    for (;;) {
        if (stop.requested())
            return false;
        const Clock::duration left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return true;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        const timespec wait = {static_cast<time_t>(ns / 1000000000),
                               static_cast<long>(ns % 1000000000)};
        pollfd waiting = {stop.fd(), POLLIN, 0};
        const int ready = ppoll(&waiting, 1, &wait, nullptr);
        if (ready > 0 || (ready < 0 && errno != EINTR))
            return false; // the stop signal, or a wait that cannot be made
    }
}

std::optional<LinkEnd> sendPacedReplies(int fd, const std::vector<SimReply> &replies, SimLine &line,
                                        Clock::time_point requestEnd, const SimStopSignal &stop)
{
    for (const SimReply &reply : replies) {
        const Clock::time_point start = line.replyStart(
            requestEnd, std::chrono::milliseconds(reply.delayMs), reply.bytes.size());
        LinkEnd end = LinkEnd::PeerLeft;
        if (!sendOne(fd, reply.bytes, line, start, stop, end))
            return end;
    }
    return std::nullopt;
}
