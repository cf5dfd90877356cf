// SPDX-License-Identifier: MIT
#include "hostcore/exchange/interruptible_wait.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

volatile std::sig_atomic_t interruption::requested = 0;

namespace {
int interruptPipe[2] = {-1, -1};
std::atomic<int> blockingDescriptor{-1}; // lock-free, so the handler may read it

extern "C" void onInterrupt(int)
{
    interruption::requested = 1;
    const char byte = 1;
    const int savedErrno = errno;
    [[maybe_unused]] const ssize_t written = write(interruptPipe[1], &byte, 1);
    const int blocking = blockingDescriptor.load();
    if (blocking >= 0)
        shutdown(blocking, SHUT_RDWR);
    errno = savedErrno;
}

// The time to the deadline for ppoll(), to the nanosecond: a wait for a byte due in 87 us (one
// character at 115200 baud) must not last a whole millisecond. A wait that ends early is
// waited again by the caller's loop.
timespec pollTimeout(Clock::time_point deadline)
{
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero())
        return {0, 0};
    const auto ns = std::min<std::int64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(left).count(), 60000000000);
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

WaitOutcome waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd fds[2] = {{interruptPipe[0], POLLIN, 0}, {fd, events, 0}};
        const nfds_t count = fd >= 0 ? 2 : 1;
        const timespec timeout = pollTimeout(deadline);
        const int ready = ppoll(fds, count, &timeout, nullptr);
        if (ready < 0 && errno != EINTR)
            return fd >= 0 ? WaitOutcome::Ready : WaitOutcome::TimedOut; // let read() tell

        if (interruption::requested != 0 || (fds[0].revents & POLLIN) != 0)
            return WaitOutcome::Interrupted;
        if (ready > 0 && fd >= 0 && fds[1].revents != 0)
            return WaitOutcome::Ready;
        if (ready == 0 && Clock::now() >= deadline)
            return WaitOutcome::TimedOut;
    }
}
} // namespace

void installInterruptHandlers()
{
    if (pipe2(interruptPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

void shutDownOnInterrupt(int fd)
{
    blockingDescriptor.store(fd);
    // A signal that came before the store found no descriptor to shut down.
    if (fd >= 0 && interruption::requested != 0)
        shutdown(fd, SHUT_RDWR);
}

WaitOutcome waitReadable(int fd, Clock::time_point deadline)
{
    return waitFor(fd, POLLIN, deadline);
}

WaitOutcome waitWritable(int fd, Clock::time_point deadline)
{
    return waitFor(fd, POLLOUT, deadline);
}

bool sleepUntil(Clock::time_point until)
{
    return waitFor(-1, 0, until) != WaitOutcome::Interrupted;
}
