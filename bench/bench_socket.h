// SPDX-License-Identifier: MIT
#ifndef JETTER_BENCH_BENCH_SOCKET_H
#define JETTER_BENCH_BENCH_SOCKET_H

// The little the loopback programs share: "HOST:PORT" arguments, a listening socket whose
// port is printed, a connected client, and a clock.

#include <chrono>
#include <string>

// Splits "HOST:PORT"; exits with a message when it is not one.
void splitAddress(const char *text, std::string &host, int &port);

// A socket listening on host:port (port 0: any free port); prints "listening HOST:PORT"
// and flushes, so that a script can read the port. Exits on failure.
int listenOn(const std::string &host, int port);

// A connected TCP socket with TCP_NODELAY; exits on failure.
int connectTo(const std::string &host, int port);

// Prints "exchanges N seconds S" for the timed loop of a client.
void printTiming(long exchanges, std::chrono::steady_clock::duration elapsed);

#endif
