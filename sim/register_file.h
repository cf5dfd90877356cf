// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_REGISTER_FILE_H
#define JETTER_SIM_REGISTER_FILE_H

// jetter-sim --state FILE: the registers kept across a restart. The file holds one register a
// line, "STATION SPACE ADDRESS VALUE" (station -1 for a delimited port), every register that is
// not 0. It is read at the start and written anew after every change (writes from the link, a
// set on the control channel): to a file beside it first, then renamed over it, so that a
// controller killed at any moment leaves the last whole state behind.

#include <string>

#include "sim/simulated_controller.h"

class SimRegisterFile {
public:
    explicit SimRegisterFile(std::string path) : path_(std::move(path)) {}

    // Loads the registers into the controller; a missing file is an empty one. False with the
    // reason for a file that cannot be read or holds a line that is no register.
    bool load(SimController &controller, std::string &error) const;
    // False with the reason when the file cannot be written.
    bool save(const SimController &controller, std::string &error) const;

private:
    std::string path_;
};

#endif
