// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_SIM_CHECKSUM_H
#define JETTER_SIM_SIM_CHECKSUM_H

// The checksum byte of both wire variants: the low byte of the sum of the bytes it covers.
// 0xDA + 0x47 + 0x00 + 0xD1 = 0x1F2, so the checksum is 0xF2.

#include <cstddef>
#include <cstdint>

inline std::uint8_t simChecksum(const std::uint8_t *bytes, std::size_t size)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += bytes[i];
    return static_cast<std::uint8_t>(sum & 0xFFu);
}

#endif
