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

constexpr ValueFormat kFmtDec = ValueFormat::Decimal;
constexpr ValueFormat kFmtUnsigned = ValueFormat::Unsigned;
constexpr ValueFormat kFmtHex = ValueFormat::Hex;
constexpr ValueFormat kFmtBin = ValueFormat::Binary;

// clang-format off
const FormatCase kFormatCases[] = {
    // Bits: 0 or 1 in every format.
    {0, 1, kFmtHex, "1"},        {1, 0, kFmtBin, "0"},        {2, 1, kFmtUnsigned, "1"},    {2, 1, kFmtDec, "1"},
    // Types 3 to 5: 24 bits, a reply's value sign-extended.
    {3, 1234, kFmtDec, "1234"},  {3, 1234, kFmtUnsigned, "1234"},
    {4, 1234, kFmtHex, "0x0004D2"},
    {5, 1234, kFmtBin, "0b00000000_00000100_11010010"},
    {3, -1, kFmtDec, "-1"},      {3, -1, kFmtUnsigned, "16777215"}, {3, -1, kFmtHex, "0xFFFFFF"},
    {3, -1, kFmtBin, "0b11111111_11111111_11111111"},
    {4, -8388608, kFmtHex, "0x800000"}, {4, -8388608, kFmtUnsigned, "8388608"},
    {5, 8388607, kFmtHex, "0x7FFFFF"},  {3, 16777215, kFmtHex, "0xFFFFFF"},
    // What 24 bits cannot hold (only the image can) is shown whole, at 32 bits.
    {3, 16777216, kFmtHex, "0x01000000"}, {3, -8388609, kFmtHex, "0xFF7FFFFF"},
    {3, -8388609, kFmtUnsigned, "4286578687"},
    // Types 6 to 8: 32 bits.
    {6, 1234, kFmtHex, "0x000004D2"},
    {7, 1234, kFmtBin, "0b00000000_00000000_00000100_11010010"},
    {8, -1, kFmtUnsigned, "4294967295"}, {6, -1, kFmtHex, "0xFFFFFFFF"},
    {6, -2147483647 - 1, kFmtDec, "-2147483648"}, {7, -2147483647 - 1, kFmtHex, "0x80000000"},
    {8, -2147483647 - 1, kFmtUnsigned, "2147483648"},
    {6, 2147483647, kFmtBin, "0b01111111_11111111_11111111_11111111"},
    {6, 0, kFmtHex, "0x00000000"}, {6, 0, kFmtUnsigned, "0"},
};
// clang-format on

TEST(ValueFormat, EachFormatAtEachTypesWidth)
{
    for (const FormatCase &c : kFormatCases)
        EXPECT_EQ(formatValue(c.value, c.dataType, c.format).toStdString(), c.text)
            << "type " << c.dataType << " value " << c.value << " as "
            << valueFormatName(c.format).toStdString();
}

TEST(ValueFormat, NamesBothWays)
{
    for (const ValueFormat format : {kFmtDec, kFmtUnsigned, kFmtHex, kFmtBin})
        EXPECT_EQ(valueFormatNamed(valueFormatName(format)), format);
    EXPECT_EQ(valueFormatName(kFmtUnsigned).toStdString(), "unsigned");
    for (const char *word : {"", "HEX", "decimal", "binary", "x", "1"})
        EXPECT_FALSE(valueFormatNamed(QString::fromLatin1(word))) << word;
    EXPECT_EQ(askedFormat(kFmtHex, kFmtBin), kFmtHex) << "a tag's own wins";
    EXPECT_EQ(askedFormat(std::nullopt, kFmtBin), kFmtBin);
    EXPECT_FALSE(askedFormat(std::nullopt, std::nullopt));
}
} // namespace
