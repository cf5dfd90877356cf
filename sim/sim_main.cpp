// SPDX-License-Identifier: MIT
// jetter-sim: the simulated controller as a program, serving TCP or a pseudo-terminal.
//
//   jetter-sim --framing length-prefixed --listen 127.0.0.1:0 --drop 10 --seed 7
//   listening 127.0.0.1:40123
//   ... Ctrl-C
//   jetter-sim: requests 120 replies 108 malformed 0 dropped 12 shortened 0 garbled 0 ...

#include <iostream>
#include <string>

#include <memory>

#include "jetter/version.h"
#include "sim/command_line.h"
#include "sim/control_channel.h"
#include "sim/exit_status.h"
#include "sim/pty_server.h"
#include "sim/register_file.h"
#include "sim/simulated_controller.h"
#include "sim/stop_signal.h"
#include "sim/tcp_server.h"

namespace {
// main() passes std::cerr here, which keeps standard output for the lines a caller reads, such as
// "listening HOST:PORT".
void describe(std::ostream &out, const SimCommandLine &commandLine)
{
    if (commandLine.options.framing == SimFraming::Delimited)
        out << "jetter-sim: delimited framing, serving station " << commandLine.station;
    else
        out << "jetter-sim: length-prefixed framing, stations as the frames name them";
    if (commandLine.options.liveValues)
        out << ", live values";
    out << std::endl;
}
} // namespace

int main(int argc, char **argv)
{
    SimCommandLine commandLine;
    std::string error;
    if (!parseCommandLine(argc, argv, commandLine, error)) {
        std::cerr << "jetter-sim: " << error << "\nTry 'jetter-sim --help'.\n";
        return kSimSetupError;
    }
    if (commandLine.help) {
        std::cout << usageText();
        return kSimStopped;
    }
    if (commandLine.version) {
        std::cout << "jetter-sim " JETTER_VERSION_STRING "\n";
        return kSimStopped;
    }
    // The handlers go in before anything loads or listens, so a signal during the setup is kept as
    // a byte in the pipe and ends the first wait.
    SimStopSignal stop;
    if (!stop.installed()) {
        std::cerr << "jetter-sim: cannot set up the stop signals\n";
        return kSimSetupError;
    }
    describe(std::cerr, commandLine);
    SimController controller(commandLine.options);
    std::unique_ptr<SimRegisterFile> state;
    if (!commandLine.stateFile.empty()) {
        state = std::make_unique<SimRegisterFile>(commandLine.stateFile);
        // The registers are filled before the control channel or the link opens, so no client can
        // read them half loaded.
        if (!state->load(controller, error)) {
            std::cerr << "jetter-sim: " << error << "\n";
            return kSimSetupError;
        }
    }
    std::unique_ptr<SimControl> control;
    if (commandLine.control) {
        control =
            std::make_unique<SimControl>(controller, commandLine.options.framing, state.get());
        // error is reused by each setup step; it is read only after the step that returned false.
        if (!control->listen(commandLine.controlHost, commandLine.controlPort, error)) {
            std::cerr << "jetter-sim: control: " << error << "\n";
            return kSimSetupError;
        }
    }
    // The parts only borrow: main() owns the controller, the stop signal, the channel and the
    // state file, and all of them outlive the server call. A null control or state means that the
    // option was not given.
    const SimServiceParts parts{controller, stop, control.get(), state.get()};
    const int status = commandLine.link == SimLink::Pty ? runPtyServer(commandLine.line, parts)
                                                        : runTcpServer(commandLine, parts);
    // The counters are printed after the server returns, whatever its status, so a run that ended
    // with a failed link still reports them.
    std::cerr << "jetter-sim: " << simCountersText(controller.counters()) << std::endl;
    return status;
}
