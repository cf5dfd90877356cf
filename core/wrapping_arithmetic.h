// SPDX-License-Identifier: MIT
#ifndef JETTER_WRAPPING_ARITHMETIC_H
#define JETTER_WRAPPING_ARITHMETIC_H

// 32-bit arithmetic that wraps instead of overflowing. A descriptor may hold any address
// and count; the frames only ever carry the low bits of such sums, so wrapping gives the
// bytes of every in-range value unchanged and never undefined behaviour.

#include <cstdint>

inline std::int32_t wrappingAdd(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

inline std::int32_t wrappingMultiply(std::int32_t a, std::int32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

#endif
