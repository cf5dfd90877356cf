// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_LISTEN_SOCKET_H
#define JETTER_SIM_LISTEN_SOCKET_H

// The TCP sockets of jetter-sim: the link's listener and the control channel's.

#include <cstdint>
#include <string>

// A socket listening on host:port, or -1 with the reason in error.
int openListener(const std::string &host, std::uint16_t port, std::string &error);

// "HOST:PORT" of a socket's own end (getsockname) or its peer's (getpeername), numeric, IPv6
// hosts in brackets.
std::string localAddress(int socket);
std::string peerAddress(int socket);

#endif
