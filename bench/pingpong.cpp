// SPDX-License-Identifier: MIT
// The bare link: a request of the size of a delimited long-word read (10 bytes) answered by
// a reply of its size (9 bytes), over TCP, with nothing else around it. The floor that any
// host polling one register over this link can reach.
//
//   pingpong serve HOST:PORT      answers clients one after another until killed
//   pingpong client HOST:PORT N   N exchanges, then "exchanges N seconds S"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bench_socket.h"

namespace {
constexpr std::size_t kRequest = 10;
constexpr std::size_t kReply = 9;

// Reads exactly `size` bytes; false when the peer left.
bool readExactly(int fd, char *buffer, std::size_t size)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = recv(fd, buffer + got, size - got, 0);
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

int serve(const std::string &host, int port)
{
    const int listener = listenOn(host, port);
    for (;;) {
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        char request[kRequest];
        const char reply[kReply] = {};
        while (readExactly(client, request, sizeof request) &&
               send(client, reply, sizeof reply, MSG_NOSIGNAL) == static_cast<ssize_t>(kReply)) {
        }
        close(client);
    }
}

int client(const std::string &host, int port, long exchanges)
{
    const int fd = connectTo(host, port);
    const char request[kRequest] = {};
    char reply[kReply];
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < exchanges; ++i) {
        if (send(fd, request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(kRequest) ||
            !readExactly(fd, reply, sizeof reply)) {
            std::fprintf(stderr, "pingpong: link lost after %ld exchanges\n", i);
            return 1;
        }
    }
    printTiming(exchanges, std::chrono::steady_clock::now() - start);
    close(fd);
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    std::string host;
    int port = 0;
    if (argc == 3 && std::strcmp(argv[1], "serve") == 0) {
        splitAddress(argv[2], host, port);
        return serve(host, port);
    }
    if (argc == 4 && std::strcmp(argv[1], "client") == 0) {
        splitAddress(argv[2], host, port);
        return client(host, port, std::atol(argv[3]));
    }
    std::fprintf(stderr, "usage: pingpong serve HOST:PORT | pingpong client HOST:PORT N\n");
    return 2;
}
