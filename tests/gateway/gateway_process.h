// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_GATEWAY_GATEWAY_PROCESS_H
#define JETTER_TESTS_GATEWAY_GATEWAY_PROCESS_H

// jetter-gateway run as a user runs it: a configuration file written for the test, the
// program started on it, and the Modbus port it printed once serving.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/child_process.h"
#include "host_program.h"

struct GatewayProcess {
    std::unique_ptr<TemporaryFile> config;
    std::unique_ptr<ChildProcess> process;
    int modbusPort = 0; // 0 when the gateway did not come up

    // SIGTERM, and the exit status (none when it did not stop in time).
    std::optional<int> stop();
};

// The [link] table of a gateway polling jetter-sim at "127.0.0.1:PORT".
std::string tcpLink(const std::string &address);

// Starts jetter-gateway on a configuration holding `toml`; waits for its "modbus" line when
// the configuration has a [modbus] table. `openFiles` above 0 limits its descriptors.
GatewayProcess startGateway(const std::string &toml, bool modbus = true, int openFiles = 0);

// jetter-gateway --check-config on a configuration holding `toml`.
HostResult checkConfig(const std::string &toml, std::string *path = nullptr);

// Values on the controller, read once by jetter-host over `address`: one list a target
// ("6:500:2"), empty when the read did not finish well.
std::vector<std::vector<long long>> readOnController(const std::string &address,
                                                     const std::string &framing,
                                                     const std::vector<std::string> &targets);

#endif
