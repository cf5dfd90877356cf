// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_TAGS_VALUE_FORMAT_H
#define JETTER_HOSTCORE_TAGS_VALUE_FORMAT_H

// A value as an operator reads it: signed decimal, the unsigned value, hexadecimal or binary,
// at the width of the data type. The image holds every word value as a signed 32-bit number.
//
//     format     types 0-2   types 3-5 (24 bits)          types 6-8 (32 bits)
//     dec        0, 1        -1, 1234                     -1, 1234
//     unsigned   0, 1        16777215, 1234               4294967295, 1234
//     hex        0, 1        0xFFFFFF, 0x0004D2           0xFFFFFFFF, 0x000004D2
//     bin        0, 1        0b11111111_11111111_11111111 0b00000000_00000000_00000100_11010010
//
// A bit is 0 or 1 in every format. Negative values are shown in two's complement at the
// type's width by every format but dec. A reply carries 24 bits of a type 3 to 5 value,
// sign-extended; a value of those types that 24 bits cannot hold (from -8388608 to 16777215)
// is one only the image can hold, and is shown at 32 bits rather than cut.

#include <QString>

#include <cstdint>
#include <optional>

enum class ValueFormat { Decimal, Unsigned, Hex, Binary };

// "dec", "unsigned", "hex", "bin".
QString valueFormatName(ValueFormat format);
std::optional<ValueFormat> valueFormatNamed(const QString &name);
// "dec, unsigned, hex or bin", for messages.
QString valueFormatNames();

QString formatValue(std::int32_t value, int dataType, ValueFormat format);

// The format asked for a variable: its own (a tag's), else the one for all; none when neither
// was asked, and the value is shown in signed decimal.
inline std::optional<ValueFormat> askedFormat(std::optional<ValueFormat> own,
                                              std::optional<ValueFormat> forAll)
{
    return own ? own : forAll;
}

#endif
