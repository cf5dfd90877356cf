// SPDX-License-Identifier: MIT
#include "protocol/frame_checksum.h"

#include <algorithm>

// Adds up unsigned bytes to the smaller of length and the array's size, so empty input gives 0.
std::int32_t FrameChecksum(const QByteArray &bytes, std::uint16_t length)
{
    const int covered = std::min<int>(length, bytes.size());
    std::int32_t sum = 0;
    for (int i = 0; i < covered; ++i)
        sum += static_cast<std::uint8_t>(bytes.at(i));
    return sum;
}
