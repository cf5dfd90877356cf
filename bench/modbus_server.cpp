// SPDX-License-Identifier: MIT
// A libmodbus TCP server with a few holding registers, answering clients one after another
// until killed: the other side of modbus_client.
//
//   modbus_server HOST:PORT      (port 0: any free port; prints "listening HOST:PORT")

#include <cerrno>
#include <cstdio>
#include <string>

#include <arpa/inet.h>
#include <modbus.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bench_socket.h"

// Sets up one libmodbus context and a map of sixteen holding registers, then accepts, receives and
// replies in a single thread, so a second client waits until the first is gone. Setup errors
// return 2; the serving loop has no exit of its own.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: modbus_server HOST:PORT\n");
        return 2;
    }
    std::string host;
    int port = 0;
    splitAddress(argv[1], host, port);
    modbus_t *context = modbus_new_tcp(host.c_str(), port);
    modbus_mapping_t *mapping = modbus_mapping_new(0, 0, 16, 0);
    if (context == nullptr || mapping == nullptr) {
        std::fprintf(stderr, "modbus_server: cannot set up: %s\n", modbus_strerror(errno));
        return 2;
    }
    mapping->tab_registers[0] = 1234;
    int listener = modbus_tcp_listen(context, 1);
    if (listener < 0) {
        std::fprintf(stderr, "modbus_server: cannot listen: %s\n", modbus_strerror(errno));
        return 2;
    }
    sockaddr_in address = {};
    socklen_t size = sizeof address;
    // With port 0 the system picks the port, so the bound one is read back from the socket.
    getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size);
    std::printf("listening %s:%d\n", host.c_str(), ntohs(address.sin_port));
    // Output to a pipe is buffered and the loop below never returns, so a waiting script would not
    // see the port without this.
    std::fflush(stdout);
    for (;;) {
        if (modbus_tcp_accept(context, &listener) < 0)
            continue;
        std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
        for (;;) {
            // A result of 0 gets no reply and keeps the client; a negative one, as when the client
            // disconnects, ends its loop.
            const int received = modbus_receive(context, query);
            if (received > 0)
                modbus_reply(context, query, received, mapping);
            else if (received < 0)
                break;
        }
        // Only the client's socket is closed; the context and the listener serve the next accept.
        close(modbus_get_socket(context));
    }
}
