// SPDX-License-Identifier: MIT
#include "bench_socket.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Opens IPv4 TCP sockets for small command-line programs. A failed socket, bind, listen or connect
// ends the process with status 2, so callers need no error path. That exit reads errno, so it has
// to follow the failing call directly. Listening and connecting both build their address with
// addressOf.
[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "%s: %s\n", what, std::strerror(errno));
    std::exit(2);
}

// Host names such as "localhost" are refused, since inet_pton does no lookup.
sockaddr_in addressOf(const std::string &host, int port)
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        std::fprintf(stderr, "not a numeric IPv4 address: %s\n", host.c_str());
        std::exit(2);
    }
    return address;
}
} // namespace

void splitAddress(const char *text, std::string &host, int &port)
{
    const std::string whole = text;
    const std::size_t colon = whole.rfind(':');
    if (colon == std::string::npos || colon == 0) {
        std::fprintf(stderr, "not HOST:PORT: %s\n", text);
        std::exit(2);
    }
    host = whole.substr(0, colon);
    port = std::atoi(whole.c_str() + colon + 1);
}

int listenOn(const std::string &host, int port)
{
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0)
        fail("socket");
    const int on = 1;
    // Has to precede bind, which would otherwise refuse a port whose old connections linger in
    // TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = addressOf(host, port);
    if (bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener, 4) != 0)
        fail("listen");
    // For port 0 the kernel picks the port, so the bound address is read back before printing.
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size);
    std::printf("listening %s:%d\n", host.c_str(), ntohs(address.sin_port));
    std::fflush(stdout);
    return listener;
}

int connectTo(const std::string &host, int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        fail("socket");
    sockaddr_in address = addressOf(host, port);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        fail("connect");
    const int on = 1;
    // Without this, Nagle's algorithm could hold a small request back until earlier data is
    // acknowledged, distorting the timing.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

void printTiming(long exchanges, std::chrono::steady_clock::duration elapsed)
{
    std::printf("exchanges %ld seconds %.6f\n", exchanges,
                std::chrono::duration<double>(elapsed).count());
}
