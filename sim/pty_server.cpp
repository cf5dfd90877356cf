// SPDX-License-Identifier: MIT
#include "sim/pty_server.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "sim/exit_status.h"

namespace {
// The primary side of a new pair and its device path, or -1 with the reason in error.
int openPrimarySide(std::string &device, std::string &error)
{
    // O_NOCTTY keeps the terminal from becoming this process's controlling one. The device side
    // can be opened only once unlockpt() has succeeded.
    const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || grantpt(fd) != 0 || unlockpt(fd) != 0) {
        error = std::string("cannot open a pseudo-terminal: ") + std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return -1;
    }
    char path[128];
    if (ptsname_r(fd, path, sizeof path) != 0) {
        error = std::string("cannot name the pseudo-terminal: ") + std::strerror(errno);
        close(fd);
        return -1;
    }
    device = path;
    return fd;
}

// Opens the device side raw (no echo, no line editing, 8 bits) and keeps it open.
int openDeviceRaw(const std::string &device, std::string &error)
{
    const int fd = open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings = {};
    if (fd < 0 || tcgetattr(fd, &settings) != 0) {
        error = "cannot open " + device + ": " + std::strerror(errno);
        if (fd >= 0)
            close(fd);
        return -1;
    }
    // This changes only the struct, filled from the terminal's current settings above; tcsetattr()
    // puts it into effect.
    cfmakeraw(&settings);
    if (tcsetattr(fd, TCSANOW, &settings) != 0) {
        error = "cannot set " + device + " raw: " + std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}
} // namespace

int runPtyServer(const SimLineSettings &line, const SimServiceParts &parts)
{
    std::string device;
    std::string error;
    const int primarySide = openPrimarySide(device, error);
    // Skipped when the first step failed, so that error keeps that step's reason and both failures
    // share the branch below.
    const int deviceSide = primarySide < 0 ? -1 : openDeviceRaw(device, error);
    if (deviceSide < 0) {
        std::cerr << "jetter-sim: " << error << "\n";
        if (primarySide >= 0)
            close(primarySide);
        return kSimSetupError;
    }
    // Printed once the device is raw, so a reader of this line may open it at once. std::endl
    // flushes, which matters on a pipe because the serving call below blocks.
    std::cout << "pty " << device << std::endl;
    if (parts.control != nullptr)
        std::cout << "control " << parts.control->address() << std::endl;

    // deviceSide stays open throughout: on Linux a read of the primary side fails with EIO once
    // nobody holds the device open, and the service ends on a failed read.
    const int status = servePseudoTerminal(primarySide, device, {line, false}, parts);
    close(deviceSide);
    close(primarySide);
    return status;
}
