// SPDX-License-Identifier: MIT
#ifndef JETTER_DATA_TYPES_H
#define JETTER_DATA_TYPES_H

// The data type numbers of VarInfo::dataType, grouped once for the encoders, the decoders
// and the image:
//
//   dataType | group      | image array           | elements | reply value bytes
//   ---------+------------+-----------------------+----------+------------------
//   0, 1, 2  | bit        | bitImage[dataType]    | 2500     | 1
//   3, 4, 5  | short word | wordImage[dataType-3] | 5000     | 3
//   6, 7, 8  | long word  | wordImage[dataType-3] | 5000     | 4
//
// Any other number, negative ones included, belongs to no group and is ignored.

#include <cstdint>

#include "jetter/jetter_object.h"

enum class TypeGroup { None, Bit, ShortWord, LongWord };

// The type number is compared as an unsigned number, so negative ones fall outside.
inline TypeGroup typeGroup(std::int32_t dataType)
{
    switch (static_cast<std::uint32_t>(dataType)) {
    case 0:
    case 1:
    case 2:
        return TypeGroup::Bit;
    case 3:
    case 4:
    case 5:
        return TypeGroup::ShortWord;
    case 6:
    case 7:
    case 8:
        return TypeGroup::LongWord;
    default:
        return TypeGroup::None;
    }
}

inline bool isWordGroup(TypeGroup group)
{
    return group == TypeGroup::ShortWord || group == TypeGroup::LongWord;
}

// The number of image elements of a data type; 0 for a type of no group.
inline int imageElements(std::int32_t dataType)
{
    const TypeGroup group = typeGroup(dataType);
    if (group == TypeGroup::Bit)
        return Jetter::kBitElements;
    return isWordGroup(group) ? Jetter::kWordElements : 0;
}

// The first data type of the word images: word type t lives in wordImage[t - kFirstWordType].
constexpr std::int32_t kFirstWordType = 3;

#endif
