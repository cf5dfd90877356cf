// SPDX-License-Identifier: MIT
#include "sim/link_service.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "sim/exit_status.h"
#include "sim/listen_socket.h"
#include "sim/reply_queue.h"

namespace {
using Clock = SimLine::Clock;

// A pseudo-terminal whose host has closed it reads as empty: look again this much later.
constexpr auto kClosedTerminalPause = std::chrono::milliseconds(20);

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

// The time left until `deadline` for ppoll(), to the nanosecond: a wait for a byte due in
// 87 us (a character at 115200 baud) must not last a millisecond. Null: no deadline.
const timespec *timeLeft(std::optional<Clock::time_point> deadline, timespec &left)
{
    if (!deadline)
        return nullptr;
    const auto ns = std::max<std::int64_t>(
        0, std::chrono::duration_cast<std::chrono::nanoseconds>(*deadline - Clock::now()).count());
    left = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    return &left;
}

class Service {
public:
    Service(int listener, int fd, const SimLinkSettings &settings, const SimServiceParts &parts)
        : listener_(listener), client_(fd), pty_(listener < 0), settings_(settings), parts_(parts),
          line_(settings.line), writesSaved_(parts.controller.counters().writes)
    {
        // The kernel may end a timed wait up to 50 us late by default, more than half a
        // character at 115200 baud.
        if (line_.emulated())
            prctl(PR_SET_TIMERSLACK, 1UL);
    }

    // The exit status.
    int run();

    std::string device; // the pseudo-terminal's, for messages

private:
    void acceptClient();
    void dropClient();
    bool readClient(); // false: the pseudo-terminal failed
    void sendDue();
    std::optional<Clock::time_point> nextWake() const;

    int listener_;
    int client_;
    bool pty_;
    SimLinkSettings settings_;
    SimServiceParts parts_;
    SimLine line_;
    SimReplyQueue queue_;
    std::uint64_t writesSaved_;
    Clock::time_point lastInput_ = Clock::now();
    bool acceptFailed_ = false;
};

std::optional<Clock::time_point> Service::nextWake() const
{
    std::optional<Clock::time_point> wake = queue_.nextDue(line_);
    if (client_ >= 0) {
        const Clock::time_point idle = lastInput_ + std::chrono::milliseconds(kIdleResetMs);
        wake = wake ? std::min(*wake, idle) : idle;
    }
    return wake;
}

int Service::run()
{
    for (;;) {
        std::vector<pollfd> waiting = {{parts_.stop.fd(), POLLIN, 0}};
        const int polledClient = client_;
        if (client_ >= 0)
            waiting.push_back({client_, POLLIN, 0});
        const std::size_t listenerAt = waiting.size();
        if (listener_ >= 0)
            waiting.push_back({listener_, POLLIN, 0});
        const std::size_t controlAt = waiting.size();
        if (parts_.control != nullptr)
            parts_.control->addTo(waiting);
        timespec left = {};
        const int ready =
            ppoll(waiting.data(), waiting.size(), timeLeft(nextWake(), left), nullptr);
        if (parts_.stop.requested())
            return kSimStopped;
        if (ready < 0 && errno != EINTR) {
            std::cerr << "jetter-sim: waiting failed: " << std::strerror(errno) << "\n";
            return kSimLinkFailed;
        }
        if (ready > 0) {
            // A client that reconnects is served at once, even while an old connection of its
            // stays half open and would hold the controller for good.
            if (listener_ >= 0 && (waiting[listenerAt].revents & POLLIN) != 0)
                acceptClient();
            if (acceptFailed_)
                return kSimLinkFailed;
            if (polledClient >= 0 && client_ == polledClient && waiting[1].revents != 0 &&
                !readClient())
                return kSimLinkFailed;
            if (parts_.control != nullptr)
                parts_.control->serve(waiting, controlAt);
        }
        const Clock::time_point now = Clock::now();
        if (now - lastInput_ >= std::chrono::milliseconds(kIdleResetMs)) {
            parts_.controller.resetInput(); // nothing came for kIdleResetMs
            lastInput_ = now;
        }
        sendDue();
    }
}

void Service::acceptClient()
{
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
        acceptFailed_ = errno != EINTR && errno != ECONNABORTED && errno != EAGAIN;
        if (acceptFailed_)
            std::cerr << "jetter-sim: accept failed: " << std::strerror(errno) << "\n";
        return;
    }
    // Replies are small and awaited: send each at once.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (client_ >= 0) {
        std::cerr << "jetter-sim: a new client replaces " << peerAddress(client_)
                  << ", whose connection is closed" << std::endl;
        dropClient();
    }
    client_ = fd;
    lastInput_ = Clock::now();
}

void Service::dropClient()
{
    close(client_);
    client_ = -1;
    parts_.controller.resetInput();
    if (!settings_.forwardLate) {
        queue_.clear();
        line_ = SimLine(settings_.line); // the next client starts with a quiet line
    }
}

bool Service::readClient()
{
    std::uint8_t buffer[4096];
    const ssize_t n = read(client_, buffer, sizeof buffer);
    const Clock::time_point readAt = Clock::now();
    if (n < 0 && (errno == EINTR || errno == EAGAIN))
        return true;
    if (pty_ && n == 0) {
        usleep(std::chrono::microseconds(kClosedTerminalPause).count());
        return true;
    }
    if (n < 0 && pty_) {
        std::cerr << "jetter-sim: reading " << device << " failed: " << std::strerror(errno)
                  << "\n";
        return false;
    }
    if (n <= 0) {
        dropClient(); // the peer left, or its connection failed
        return true;
    }
    lastInput_ = readAt;
    SimController &controller = parts_.controller;
    const std::vector<SimReply> replies = controller.receive(buffer, static_cast<std::size_t>(n));
    queue_.add(replies, line_, line_.received(readAt, static_cast<std::size_t>(n)));
    if (parts_.state != nullptr && controller.counters().writes != writesSaved_) {
        writesSaved_ = controller.counters().writes;
        std::string error;
        if (!parts_.state->save(controller, error))
            std::cerr << "jetter-sim: " << error << "\n";
    }
    return true;
}

void Service::sendDue()
{
    std::vector<std::uint8_t> due;
    queue_.takeDue(line_, Clock::now(), due);
    // With no client connected the line's bytes are lost, as at a converter.
    if (due.empty() || client_ < 0)
        return;
    if (!writeAll(client_, due.data(), due.size()) && !pty_)
        dropClient();
}
} // namespace

int serveTcpClients(int listener, const SimLinkSettings &settings, const SimServiceParts &parts)
{
    return Service(listener, -1, settings, parts).run();
}

int servePseudoTerminal(int fd, const std::string &device, const SimLinkSettings &settings,
                        const SimServiceParts &parts)
{
    Service service(-1, fd, settings, parts);
    service.device = device;
    return service.run();
}
