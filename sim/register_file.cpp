// SPDX-License-Identifier: MIT
#include "sim/register_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

// Reads the registers from a text file into the controller and writes them back, reporting failure
// through the return value and error. load sets each register as soon as its line is checked, so a
// bad line ends it with the earlier ones already set. save builds a complete new file and only
// then puts it in place of the old one.
bool SimRegisterFile::load(SimController &controller, std::string &error) const
{
    std::ifstream in(path_);
    if (!in) {
        if (errno == ENOENT)
            return true;
        error = "cannot read " + path_ + ": " + std::strerror(errno);
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream fields(line);
        // Wider than the stored types, so that the range check sees the number as written: address
        // 4294967296 is refused, not wrapped to 0.
        long long station = 0, space = 0, address = 0, value = 0;
        std::string rest;
        // Reading a fifth field must fail, so extra text refuses the line; an empty line is
        // refused too.
        if (!(fields >> station >> space >> address >> value) || (fields >> rest) || station < -1 ||
            station > 255 || space < 0 || space > 8 || address < 0 || address > 0xFFFFFFFFLL ||
            value < INT32_MIN || value > INT32_MAX) {
            error = path_ + ":" + std::to_string(number) +
                    ": expected STATION SPACE ADDRESS VALUE, got '" + line + "'";
            return false;
        }
        controller.setRegister(static_cast<int>(station), static_cast<int>(space),
                               static_cast<std::uint32_t>(address),
                               static_cast<std::int32_t>(value));
    }
    return true;
}

bool SimRegisterFile::save(const SimController &controller, std::string &error) const
{
    const std::string fresh = path_ + ".new";
    {
        std::ofstream out(fresh, std::ios::trunc);
        for (const SimRegister &r : controller.registers())
            out << r.station << ' ' << r.space << ' ' << r.address << ' ' << r.value << '\n';
        // Flushing first brings out errors of buffered writes before the check. The block's end
        // then closes the file, ahead of the rename.
        out.flush();
        if (!out) {
            error = "cannot write " + fresh;
            return false;
        }
    }
    if (std::rename(fresh.c_str(), path_.c_str()) != 0) {
        error = "cannot rename " + fresh + " to " + path_ + ": " + std::strerror(errno);
        return false;
    }
    return true;
}
