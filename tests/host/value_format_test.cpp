// SPDX-License-Identifier: MIT
// Values as operators read them: each format at each data type's width, negative values in
// two's complement, bits as 0 and 1 whatever the format, and the format names both ways.

#include <gtest/gtest.h>

#include "hostcore/tags/value_format.h"

namespace {
struct FormatCase {
    int dataType;
    std::int32_t value;
    ValueFormat format;
    const char *text;
};

constexpr ValueFormat kDec = ValueFormat::Decimal;
constexpr ValueFormat kUnsigned = ValueFormat::Unsigned;
constexpr ValueFormat kHex = ValueFormat::Hex;
constexpr ValueFormat kBin = ValueFormat::Binary;

// clang-format off
const FormatCase kCases[] = {
    // Bits: 0 or 1 in every format.
    {0, 1, kHex, "1"},        {1, 0, kBin, "0"},        {2, 1, kUnsigned, "1"},    {2, 1, kDec, "1"},
    // Types 3 to 5: 24 bits, a reply's value sign-extended.
    {3, 1234, kDec, "1234"},  {3, 1234, kUnsigned, "1234"},
    {4, 1234, kHex, "0x0004D2"},
    {5, 1234, kBin, "0b00000000_00000100_11010010"},
    {3, -1, kDec, "-1"},      {3, -1, kUnsigned, "16777215"}, {3, -1, kHex, "0xFFFFFF"},
    {3, -1, kBin, "0b11111111_11111111_11111111"},
    {4, -8388608, kHex, "0x800000"}, {4, -8388608, kUnsigned, "8388608"},
    {5, 8388607, kHex, "0x7FFFFF"},  {3, 16777215, kHex, "0xFFFFFF"},
    // What 24 bits cannot hold (only the image can) is shown whole, at 32 bits.
    {3, 16777216, kHex, "0x01000000"}, {3, -8388609, kHex, "0xFF7FFFFF"},
    {3, -8388609, kUnsigned, "4286578687"},
    // Types 6 to 8: 32 bits.
    {6, 1234, kHex, "0x000004D2"},
    {7, 1234, kBin, "0b00000000_00000000_00000100_11010010"},
    {8, -1, kUnsigned, "4294967295"}, {6, -1, kHex, "0xFFFFFFFF"},
    {6, -2147483647 - 1, kDec, "-2147483648"}, {7, -2147483647 - 1, kHex, "0x80000000"},
    {8, -2147483647 - 1, kUnsigned, "2147483648"},
    {6, 2147483647, kBin, "0b01111111_11111111_11111111_11111111"},
    {6, 0, kHex, "0x00000000"}, {6, 0, kUnsigned, "0"},
};
// clang-format on

TEST(ValueFormat, EachFormatAtEachTypesWidth)
{
    for (const FormatCase &c : kCases)
        EXPECT_EQ(formatValue(c.value, c.dataType, c.format).toStdString(), c.text)
            << "type " << c.dataType << " value " << c.value << " as "
            << valueFormatName(c.format).toStdString();
}

TEST(ValueFormat, NamesBothWays)
{
    for (const ValueFormat format : {kDec, kUnsigned, kHex, kBin})
        EXPECT_EQ(valueFormatNamed(valueFormatName(format)), format);
    EXPECT_EQ(valueFormatName(kUnsigned).toStdString(), "unsigned");
    for (const char *word : {"", "HEX", "decimal", "binary", "x", "1"})
        EXPECT_FALSE(valueFormatNamed(QString::fromLatin1(word))) << word;
    EXPECT_EQ(askedFormat(kHex, kBin), kHex) << "a tag's own wins";
    EXPECT_EQ(askedFormat(std::nullopt, kBin), kBin);
    EXPECT_FALSE(askedFormat(std::nullopt, std::nullopt));
}
} // namespace
