// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_DRIVERAPI_WIRE_LIMITS_H
#define JETTER_HOSTCORE_DRIVERAPI_WIRE_LIMITS_H

// What the driver's frames and lists can carry, as the host must know it to hand over only
// work that reaches the controller:
//
// | what                         | delimited                      | length-prefixed        |
// |------------------------------|--------------------------------|------------------------|
// | write of types 0 and 8       | no frame: only the image       | the bits, 32 bits      |
// | write value of types 3 to 5  | 16 bits: 0 to 65535            | 32 bits, unchanged     |
// | write value of types 6, 7    | 32 bits                        | 32 bits                |
// | data bytes of one write      | (a frame a value)              | 233 at most            |
//
// Bit addresses of types 0 and 1 are decimal codes in both variants: the group from 1, then
// the bit 01 to 16 (101 to 116, 201 to 216, ...). The driver turns a code into the bit number
// group x 16 + bit - 17, so any other code names another code's bit: 117 that of 201.
//
// The write and once-read lists take 1024 entries; a bit write takes one an element, a
// delimited type 3 write one a value, any other write one, a once-read one.

#include <cstdint>
#include <optional>

#include "hostcore/driverapi/data_types.h"
#include "hostcore/driverapi/wire_framing.h"

constexpr std::int64_t kLargestDelimitedShortWord = 0xFFFF;
// The length byte counts the whole frame: 255 bytes, less 21 of header and the checksum.
constexpr int kLongestLengthPrefixedData = 233;
constexpr int kDriverListLimit = 1024;

// Types 0 and 8 have no delimited write command.
constexpr bool hasDelimitedWrite(std::int32_t dataType)
{
    return dataType != 0 && dataType != 8;
}

// Delimited writes of types 3 to 5 carry the low 16 bits of a value.
constexpr bool carriesSixteenBits(WireFraming framing, std::int32_t dataType)
{
    return framing == WireFraming::Delimited && typeGroupOf(dataType) == TypeGroup::ShortWord;
}

// Writes the driver keeps as one write list entry a value: bit writes (an entry an element)
// and delimited type 3 writes (a frame a count of 16 bits, so one value a call, count 1).
// Any other write is one entry.
constexpr bool entryAValue(WireFraming framing, std::int32_t dataType)
{
    return isBitType(dataType) || (framing == WireFraming::Delimited && dataType == 3);
}

// A delimited bit read carries the first element only: a tag of several would show the
// others from the image, never from the controller.
constexpr bool readsFirstElementOnly(WireFraming framing, std::int32_t dataType)
{
    return framing == WireFraming::Delimited && isBitType(dataType);
}

constexpr bool hasBitCodes(std::int32_t dataType)
{
    return dataType == 0 || dataType == 1;
}

constexpr bool isBitCode(std::int32_t address)
{
    return address >= 101 && address % 100 >= 1 && address % 100 <= 16;
}

// The bit code whose bit the driver sends for `address`: 201 for 117, 116 for 200; none
// below 101, where the bit number is negative.
constexpr std::optional<std::int32_t> codeOfSameBit(std::int32_t address)
{
    const std::int32_t bit = (address / 100) * 16 + address % 100 - 17;
    if (address < 0 || bit < 0)
        return std::nullopt;
    return (bit / 16 + 1) * 100 + bit % 16 + 1;
}

#endif
