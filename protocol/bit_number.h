// SPDX-License-Identifier: MIT
#ifndef JETTER_BIT_NUMBER_H
#define JETTER_BIT_NUMBER_H

#include <cstdint>

// Bit addresses of data types 0 and 1 are decimal codes: the last two digits (1 to 16)
// number a bit within a group of 16, the digits before them (from 1) number the group. The
// delimited frames carry the linear bit number instead:
//
//   n = (address / 100) x 16 + (address % 100) - 17     (signed, truncating)
//
//   101 -> 0    116 -> 15    201 -> 16    1234 -> 209    117 -> 16 (as 201)    5 -> -12
//
// No term can overflow: |address / 100| x 16 stays below 2^29.
inline std::int32_t bitNumber(std::int32_t address)
{
    return (address / 100) * 16 + (address % 100) - 17;
}

#endif
