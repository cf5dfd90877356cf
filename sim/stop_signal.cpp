// SPDX-License-Identifier: MIT
#include "sim/stop_signal.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The handler can run between any two steps, hence the volatile sig_atomic_t. At -1 it only sets
// the flag.
volatile std::sig_atomic_t gWriteFd = -1;
volatile std::sig_atomic_t gStopped = 0;

extern "C" void onStopSignal(int)
{
    gStopped = 1;
    const int fd = gWriteFd;
    if (fd >= 0) {
        const char byte = 's';
        [[maybe_unused]] const ssize_t ignored = write(fd, &byte, 1);
    }
}
} // namespace

SimStopSignal::SimStopSignal()
{
    int fds[2];
    if (pipe(fds) != 0)
        return;
    for (int fd : fds)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    // The handler must not block on a full pipe. A byte lost that way does no harm, as the pipe is
    // readable already.
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    readFd_ = fds[0];
    writeFd_ = fds[1];
    gStopped = 0;
    gWriteFd = writeFd_;

    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

SimStopSignal::~SimStopSignal()
{
    // The handlers go before the descriptors, so none can write to a closed one.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    gWriteFd = -1;
    if (readFd_ >= 0) {
        close(readFd_);
        close(writeFd_);
    }
}

bool SimStopSignal::requested() const
{
    return gStopped != 0;
}
