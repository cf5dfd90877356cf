// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MODBUS_LISTEN_ADDRESSES_H
#define JETTER_GATEWAY_MODBUS_LISTEN_ADDRESSES_H

// The addresses the Modbus server listens on: `listen` is an IPv4 or IPv6 literal ("::1",
// also written "[::1]") or a host name, which stands for every address it resolves to.
// --check-config resolves it as the start does; a name may still resolve differently later.

#include <sys/socket.h>

#include <string>
#include <vector>

struct ListenAddress {
    sockaddr_storage address{};
    socklen_t length = 0;
    std::string text; // "127.0.0.1", "[::1]"
};

// Every address, each once, with the port; none with `error` when the name does not resolve.
std::vector<ListenAddress> resolveListen(const std::string &listen, int port, std::string &error);

// "127.0.0.1:502", "[::1]:502".
std::string addressText(const sockaddr *address, bool withPort);

#endif
