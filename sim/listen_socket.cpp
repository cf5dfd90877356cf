// SPDX-License-Identifier: MIT
#include "sim/listen_socket.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Opens the TCP listeners and turns either end of a socket into printable text. openListener tries
// the addresses a host resolves to, in order, and keeps the first that can be bound and listened
// on. localAddress and peerAddress share addressOf and differ only in the socket call they hand
// it.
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
    // A failed candidate sets listener back to -1, which lets the loop go on. After a later
    // success error may still hold the earlier reason, so the return value decides.
    for (addrinfo *a = found; a != nullptr && listener < 0; a = a->ai_next) {
        listener = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (listener < 0)
            continue;
        const int on = 1;
        setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(listener, a->ai_addr, a->ai_addrlen) != 0 || listen(listener, 4) != 0) {
            // The message is built before close(), which may change errno.
            error = "cannot listen on " + host + ":" + service + ": " + std::strerror(errno);
            close(listener);
            listener = -1;
        }
    }
    freeaddrinfo(found);
    return listener;
}

namespace {
std::string addressOf(int socket, int (*end)(int, sockaddr *, socklen_t *))
{
    sockaddr_storage address = {};
    socklen_t size = sizeof address;
    // The question marks stay when the socket call fails, for instance because the peer has gone:
    // the text is then "?:?".
    char host[NI_MAXHOST] = "?";
    char port[NI_MAXSERV] = "?";
    if (end(socket, reinterpret_cast<sockaddr *>(&address), &size) == 0)
        getnameinfo(reinterpret_cast<sockaddr *>(&address), size, host, sizeof host, port,
                    sizeof port, NI_NUMERICHOST | NI_NUMERICSERV);
    const std::string text = host;
    // A colon in the host means IPv6: "::1" with port 4000 becomes "[::1]:4000".
    return (text.find(':') != std::string::npos ? "[" + text + "]" : text) + ":" + port;
}
} // namespace

std::string localAddress(int socket)
{
    return addressOf(socket, getsockname);
}

std::string peerAddress(int socket)
{
    return addressOf(socket, getpeername);
}
