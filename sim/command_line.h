// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_COMMAND_LINE_H
#define JETTER_SIM_COMMAND_LINE_H

// The options of jetter-sim, read into one record. Usage errors name the option and make the
// program exit with status 2.

#include <cstdint>
#include <string>

#include "sim/line_timing.h"
#include "sim/simulated_controller.h"

enum class SimLink { Tcp, Pty };

struct SimCommandLine {
    SimOptions options;
    SimLineSettings line; // no baud rate: replies go out as soon as they are built
    SimLink link = SimLink::Tcp;
    std::string listenHost = "127.0.0.1"; // loopback unless another address is given
    std::uint16_t listenPort = 0;         // 0: the system picks a free port
    int station = 1;                      // the station a delimited port serves (informational)
    bool control = false;                 // a control channel (sim/control_channel.h)
    std::string controlHost = "127.0.0.1";
    std::uint16_t controlPort = 0;
    bool forwardLate = false; // TCP: replies still waiting go on to the next client
    std::string stateFile;    // empty: the registers start at 0 and are not kept
    bool help = false;
    bool version = false;
};

// Fills commandLine from argv; on a usage error returns false with a message in error.
bool parseCommandLine(int argc, const char *const *argv, SimCommandLine &commandLine,
                      std::string &error);

std::string usageText();

#endif
