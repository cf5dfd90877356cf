// SPDX-License-Identifier: MIT
#include "gateway/modbus/listen_addresses.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstring>

// Turns a configured listen string into socket addresses ready to bind, and socket addresses into
// text. resolveListen strips brackets, asks getaddrinfo for stream addresses, and copies each IPv4
// or IPv6 result with its length and its text from addressText. An empty result comes with a
// message in `error`.
std::string addressText(const sockaddr *address, bool withPort)
{
    char host[INET6_ADDRSTRLEN] = {};
    int port = 0;
    std::string text;
    if (address->sa_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(address);
        inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
        port = ntohs(v6->sin6_port);
        text = std::string("[") + host + "]";
    } else {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(address);
        inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
        port = ntohs(v4->sin_port);
        text = host;
    }
    return withPort ? text + ":" + std::to_string(port) : text;
}

std::vector<ListenAddress> resolveListen(const std::string &listen, int port, std::string &error)
{
    std::string host = listen;
    // "[::1]" becomes "::1", since getaddrinfo takes the literal without brackets. "[]" is too
    // short to be stripped and goes to the resolver as it stands.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host.empty()) {
        error = "an empty address; give an IPv4 or IPv6 address or a host name";
        return {};
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type getaddrinfo may list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const int status = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (status != 0) {
        error = "'" + listen + "' does not resolve: " + gai_strerror(status);
        return {};
    }
    std::vector<ListenAddress> addresses;
    for (const addrinfo *at = found; at != nullptr; at = at->ai_next) {
        if ((at->ai_family != AF_INET && at->ai_family != AF_INET6) ||
            at->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        ListenAddress address;
        // Copied by value, so the entry stays valid after freeaddrinfo releases the list.
        std::memcpy(&address.address, at->ai_addr, at->ai_addrlen);
        address.length = at->ai_addrlen;
        address.text = addressText(at->ai_addr, false);
        // The text without the port is enough to spot a duplicate, as every result carries the
        // same port.
        bool known = false;
        for (const ListenAddress &before : addresses)
            known = known || before.text == address.text;
        if (!known)
            addresses.push_back(address);
    }
    freeaddrinfo(found);
    if (addresses.empty())
        error = "'" + listen + "' resolves to no IPv4 or IPv6 address";
    return addresses;
}
