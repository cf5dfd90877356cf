// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_REGISTER_STORE_H
#define JETTER_SIM_REGISTER_STORE_H

// The simulated controller's registers: a 32-bit signed value for every (station, space,
// address), where any 32-bit address may arrive. Every register starts at 0 and only the
// non-zero ones are held, so memory grows with what was written, never with the address range.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "sim/simulated_controller.h"

class SimRegisterStore {
public:
    // station: 0-255, or SimNoStation for a delimited port; space: 0-8.
    std::int32_t value(int station, int space, std::uint32_t address) const;
    void setValue(int station, int space, std::uint32_t address, std::int32_t value);
    // Every register that is not 0, in no order.
    std::vector<SimRegister> all() const;

private:
    static std::uint64_t key(int station, int space, std::uint32_t address);

    std::unordered_map<std::uint64_t, std::int32_t> values_;
};

#endif
