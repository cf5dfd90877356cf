// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_DRIVERAPI_DATA_TYPES_H
#define JETTER_HOSTCORE_DRIVERAPI_DATA_TYPES_H

// The controller's data types as the host meets them in the driver's register image:
//
// | types | group      | image elements | host byte form            | on the wire          |
// |-------|------------|----------------|---------------------------|----------------------|
// | 0-2   | bit        | 2500           | one byte, 0 or 1          | one bit              |
// | 3-5   | short word | 5000           | four bytes, LSB first     | 24 bits read         |
// | 6-8   | long word  | 5000           | four bytes, LSB first     | 32 bits              |

enum class TypeGroup { Bit, ShortWord, LongWord };

constexpr int kFirstDataType = 0;
constexpr int kLastDataType = 8;
constexpr int kBitTypeElements = 2500;
constexpr int kWordTypeElements = 5000;

constexpr bool isDataType(int dataType)
{
    return dataType >= kFirstDataType && dataType <= kLastDataType;
}

constexpr TypeGroup typeGroupOf(int dataType)
{
    return dataType <= 2   ? TypeGroup::Bit
           : dataType <= 5 ? TypeGroup::ShortWord
                           : TypeGroup::LongWord;
}

constexpr bool isBitType(int dataType)
{
    return typeGroupOf(dataType) == TypeGroup::Bit;
}

constexpr int imageElements(int dataType)
{
    return isBitType(dataType) ? kBitTypeElements : kWordTypeElements;
}

#endif
