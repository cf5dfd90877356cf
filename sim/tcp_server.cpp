// SPDX-License-Identifier: MIT
#include "sim/tcp_server.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "sim/exit_status.h"
#include "sim/link_service.h"

namespace {
// A socket listening on host:port, or -1 with the reason in error.
int openListener(const std::string &host, std::uint16_t port, std::string &error)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const std::string service = std::to_string(port);
    const int status = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (status != 0) {
        error = "cannot resolve '" + host + "': " + gai_strerror(status);
        return -1;
    }
    int listener = -1;
    for (addrinfo *a = found; a != nullptr && listener < 0; a = a->ai_next) {
        listener = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (listener < 0)
            continue;
        const int on = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(listener, a->ai_addr, a->ai_addrlen) != 0 || listen(listener, 4) != 0) {
            error = "cannot listen on " + host + ":" + service + ": " + std::strerror(errno);
            close(listener);
            listener = -1;
        }
    }
    freeaddrinfo(found);
    return listener;
}

// "HOST:PORT" of a socket's own end (getsockname) or its peer's (getpeername), numeric, IPv6
// hosts in brackets.
std::string addressOf(int socket, int (*end)(int, sockaddr *, socklen_t *))
{
    sockaddr_storage address = {};
    socklen_t size = sizeof address;
    char host[NI_MAXHOST] = "?";
    char port[NI_MAXSERV] = "?";
    if (end(socket, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        getnameinfo(reinterpret_cast<sockaddr *>(&address), size, host, sizeof host, port,
                    sizeof port, NI_NUMERICHOST | NI_NUMERICSERV);
    const std::string text = host;
    return (text.find(':') != std::string::npos ? "[" + text + "]" : text) + ":" + port;
}

// The next client, -1 when a stop was requested or accept failed.
int acceptClient(int listener, const SimStopSignal &stop)
{
    for (;;) {
        pollfd waiting[2] = {{listener, POLLIN, 0}, {stop.fd(), POLLIN, 0}};
        const int ready = poll(waiting, 2, -1);
        if (stop.requested())
            return -1;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return -1;
        const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0 || (errno != EINTR && errno != ECONNABORTED))
            return client;
    }
}
} // namespace

int runTcpServer(const SimCommandLine &commandLine, SimController &controller,
                 const SimStopSignal &stop)
{
    std::string error;
    const int listener = openListener(commandLine.listenHost, commandLine.listenPort, error);
    if (listener < 0) {
        std::cerr << "jetter-sim: " << error << "\n";
        return kSimSetupError;
    }
    std::cout << "listening " << addressOf(listener, getsockname) << std::endl;

    int status = kSimStopped;
    for (;;) {
        const int client = acceptClient(listener, stop);
        if (client < 0) {
            if (!stop.requested()) {
                std::cerr << "jetter-sim: accept failed: " << std::strerror(errno) << "\n";
                status = kSimLinkFailed;
            }
            break;
        }
        // Replies are small and awaited: send each at once.
        const int on = 1;
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const LinkEnd end = serveLink(client, controller, commandLine.line, stop, listener);
        if (end == LinkEnd::Replaced)
            std::cerr << "jetter-sim: a new client replaces " << addressOf(client, getpeername)
                      << ", whose connection is closed" << std::endl;
        close(client);
        controller.resetInput();
        if (end == LinkEnd::Stopped)
            break;
    }
    close(listener);
    return status;
}
