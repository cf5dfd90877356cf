// SPDX-License-Identifier: MIT
// A libmodbus TCP client reading one holding register N times, as a host polling one value
// with a protocol library would.
//
//   modbus_client HOST:PORT N     then "exchanges N seconds S"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <modbus.h>

#include "bench_socket.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: modbus_client HOST:PORT N\n");
        return 2;
    }
    std::string host;
    int port = 0;
    splitAddress(argv[1], host, port);
    const long exchanges = std::atol(argv[2]);
    modbus_t *context = modbus_new_tcp(host.c_str(), port);
    if (context == nullptr || modbus_connect(context) != 0) {
        std::fprintf(stderr, "modbus_client: cannot connect: %s\n", modbus_strerror(errno));
        return 2;
    }
    std::uint16_t value = 0;
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < exchanges; ++i) {
        if (modbus_read_registers(context, 0, 1, &value) != 1) {
            std::fprintf(stderr, "modbus_client: read failed after %ld: %s\n", i,
                         modbus_strerror(errno));
            return 1;
        }
    }
    printTiming(exchanges, std::chrono::steady_clock::now() - start);
    modbus_close(context);
    modbus_free(context);
    return 0;
}
