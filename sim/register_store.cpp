// SPDX-License-Identifier: MIT
#include "sim/register_store.h"

// Key bits: 40-48 station + 1 (0 for a delimited port), 32-39 space, 0-31 address.
std::uint64_t SimRegisterStore::key(int station, int space, std::uint32_t address)
{
    // Adding 1 makes room for station -1 as 0; station 255 becomes 256, which is why the mask has
    // nine bits.
    const auto stationBits = static_cast<std::uint64_t>(station + 1) & 0x1FFu;
    const auto spaceBits = static_cast<std::uint64_t>(space) & 0xFFu;
    return stationBits << 40 | spaceBits << 32 | address;
}

std::int32_t SimRegisterStore::value(int station, int space, std::uint32_t address) const
{
    const auto found = values_.find(key(station, space, address));
    // find() adds no entry, so reading an unset register does not grow the map.
    return found == values_.end() ? 0 : found->second;
}

void SimRegisterStore::setValue(int station, int space, std::uint32_t address, std::int32_t value)
{
    // Storing 0 removes the entry, which reads the same as an absent one and keeps zeros out of
    // all().
    if (value == 0)
        values_.erase(key(station, space, address));
    else
        values_[key(station, space, address)] = value;
}

std::vector<SimRegister> SimRegisterStore::all() const
{
    std::vector<SimRegister> registers;
    registers.reserve(values_.size());
    // Undoes the packing in key(): station bits of 0 come back as -1, and 256 as 255.
    for (const auto &[key, value] : values_)
        registers.push_back({static_cast<int>((key >> 40) & 0x1FFu) - 1,
                             static_cast<int>((key >> 32) & 0xFFu),
                             static_cast<std::uint32_t>(key & 0xFFFFFFFFu), value});
    return registers;
}
