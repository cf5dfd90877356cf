// SPDX-License-Identifier: MIT
#include "sim/tcp_server.h"

#include <iostream>
#include <string>
#include <unistd.h>

#include "sim/exit_status.h"
#include "sim/listen_socket.h"

// Owns the listening socket for the whole run: it opens it, announces the addresses, hands it to
// serveTcpClients() and closes it when that returns.
int runTcpServer(const SimCommandLine &commandLine, const SimServiceParts &parts)
{
    std::string error;
    const int listener = openListener(commandLine.listenHost, commandLine.listenPort, error);
    if (listener < 0) {
        std::cerr << "jetter-sim: " << error << "\n";
        return kSimSetupError;
    }
    // std::endl flushes, so a program waiting on a pipe for the port gets it at once.
    std::cout << "listening " << localAddress(listener) << std::endl;
    if (parts.control != nullptr)
        std::cout << "control " << parts.control->address() << std::endl;
    const int status =
        serveTcpClients(listener, {commandLine.line, commandLine.forwardLate}, parts);
    close(listener);
    return status;
}
