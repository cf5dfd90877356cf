// SPDX-License-Identifier: MIT
#include "bare_client.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "bench_socket.h"

namespace {
// Sends given requests over one descriptor, a raw terminal or a TCP socket, strictly in turn: the
// next goes out only once the previous reply has come in, judged by byte count with its content
// unchecked.
constexpr int kReplyWaitMs = 2000;
} // namespace

BareClient BareClient::serial(const std::string &device)
{
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings = {};
    if (fd < 0 || tcgetattr(fd, &settings) != 0) {
        std::fprintf(stderr, "cannot open %s: %s\n", device.c_str(), std::strerror(errno));
        std::exit(2);
    }
    // Raw mode turns off echo, line buffering and character translation, which would alter or hold
    // back binary frames.
    cfmakeraw(&settings);
    tcsetattr(fd, TCSANOW, &settings);
    return BareClient(fd);
}

BareClient BareClient::tcp(const std::string &host, int port)
{
    return BareClient(connectTo(host, port));
}

BareClient::~BareClient()
{
    if (fd_ >= 0)
        close(fd_);
}

bool BareClient::readExactly(std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        pollfd waiting = {fd_, POLLIN, 0};
        if (poll(&waiting, 1, kReplyWaitMs) != 1)
            return false;
        const ssize_t n = read(fd_, buffer_.data() + got, buffer_.size() - got);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    // A read may take more than the reply still lacks, so surplus bytes fail it: 10 received for a
    // size of 8 leave got at 10.
    return got == size;
}

bool BareClient::pass(const std::vector<BareFrame> &frames)
{
    for (const BareFrame &frame : frames) {
        if (write(fd_, frame.request.data(), frame.request.size()) !=
                static_cast<ssize_t>(frame.request.size()) ||
            !readExactly(frame.replyLength))
            return false;
    }
    return true;
}
