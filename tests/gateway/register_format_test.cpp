// SPDX-License-Identifier: MIT
// A word tag's element in Modbus registers, per format, word order and byte order, and back:
// the registers of a raw value, what does not fit its format, the raw value of written
// registers and what the tag's wire refuses.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "gateway/modbus/register_format.h"

namespace {
using Registers = std::vector<std::uint16_t>;

// Two tables of FormCase drive the conversions in opposite directions. The first test passes raw
// to registersFromRaw and compares the registers; the second passes the registers to
// rawFromRegisters and compares the raw value. A row without registers means a refusal in both,
// but the second test then has to take its input from a list of its own. The last test covers
// format names and register counts.
constexpr auto kHigh = WordOrder::HighFirst;
constexpr auto kLow = WordOrder::LowFirst;
constexpr auto kBytesHigh = ByteOrder::HighFirst;
constexpr auto kBytesLow = ByteOrder::LowFirst;
// The whole range of a 32-bit raw value, so that no row of the second table is refused because of
// a narrower wire.
constexpr RawRange kInt32Wire{INT32_MIN, INT32_MAX};

// raw is the input in the first test and the expected result in the second. Refused rows of the
// second test carry a 0 there that is not compared.
struct FormCase {
    ModbusFormat format;
    WordOrder words;
    ByteOrder bytes;
    // For the integer formats this chooses between the raw value itself and the engineering value,
    // raw * scale + offset. The float32 rows leave it false and still expect the engineering
    // value.
    bool scaled;
    double scale, offset;
    std::int32_t raw;
    std::optional<Registers> registers; // none: exception 4
};

TEST(RegisterFormat, RegistersOfARawValuePerFormatAndOrder)
{
    // 100000 is 0x000186A0: high word first gives 0001 86A0, low word first swaps the two
    // registers, and low byte first swaps the bytes inside each, giving 0100 A086. Word16 takes 16
    // bits in either reading, so -1 and 65535 both give FFFF. In the scaled rows 125 * 0.1 is 12.5
    // and becomes 13, while 12.4 becomes 12. For float32, 525 * 0.1 - 40 is 12.5, which is
    // 0x41480000.
    const FormCase cases[] = {
        {ModbusFormat::Int16, kHigh, kBytesHigh, false, 1, 0, -2, Registers{0xFFFE}},
        {ModbusFormat::Int16, kHigh, kBytesHigh, false, 1, 0, 32767, Registers{0x7FFF}},
        {ModbusFormat::Int16, kHigh, kBytesHigh, false, 1, 0, 32768, std::nullopt},
        {ModbusFormat::Int16, kHigh, kBytesHigh, false, 1, 0, -32769, std::nullopt},
        {ModbusFormat::Int16, kHigh, kBytesLow, false, 1, 0, 0x1234, Registers{0x3412}},
        {ModbusFormat::Uint16, kHigh, kBytesHigh, false, 1, 0, 65535, Registers{0xFFFF}},
        {ModbusFormat::Uint16, kHigh, kBytesHigh, false, 1, 0, -1, std::nullopt},
        {ModbusFormat::Uint16, kHigh, kBytesHigh, false, 1, 0, 65536, std::nullopt},
        {ModbusFormat::Word16, kHigh, kBytesHigh, false, 1, 0, -1, Registers{0xFFFF}},
        {ModbusFormat::Word16, kHigh, kBytesHigh, false, 1, 0, 65535, Registers{0xFFFF}},
        {ModbusFormat::Word16, kHigh, kBytesHigh, false, 1, 0, 65536, std::nullopt},
        {ModbusFormat::Int32, kHigh, kBytesHigh, false, 1, 0, 100000, Registers{0x0001, 0x86A0}},
        {ModbusFormat::Int32, kLow, kBytesHigh, false, 1, 0, 100000, Registers{0x86A0, 0x0001}},
        {ModbusFormat::Int32, kHigh, kBytesLow, false, 1, 0, 100000, Registers{0x0100, 0xA086}},
        {ModbusFormat::Int32, kLow, kBytesLow, false, 1, 0, -2, Registers{0xFEFF, 0xFFFF}},
        {ModbusFormat::Uint32, kHigh, kBytesHigh, false, 1, 0, INT32_MAX,
         Registers{0x7FFF, 0xFFFF}},
        {ModbusFormat::Uint32, kHigh, kBytesHigh, false, 1, 0, -1, std::nullopt},
        // Scaled: the engineering value rounded, halves away from zero.
        {ModbusFormat::Int16, kHigh, kBytesHigh, true, 0.1, 0, 125, Registers{13}},
        {ModbusFormat::Int16, kHigh, kBytesHigh, true, 0.1, 0, -125, Registers{0xFFF3}}, // -13
        {ModbusFormat::Int16, kHigh, kBytesHigh, true, 0.1, 0, 124, Registers{12}},
        {ModbusFormat::Int16, kHigh, kBytesHigh, true, 10, 0, 3277, std::nullopt}, // 32770
        {ModbusFormat::Uint16, kHigh, kBytesHigh, true, 1, -40, 30, std::nullopt}, // -10
        {ModbusFormat::Uint32, kHigh, kBytesHigh, true, 2, 0, INT32_MAX,
         Registers{0xFFFF, 0xFFFE}}, // 4294967294
        {ModbusFormat::Int32, kHigh, kBytesHigh, true, 2, 0, INT32_MAX, std::nullopt},
        // float32: always the engineering value.
        {ModbusFormat::Float32, kHigh, kBytesHigh, false, 0.1, -40, 525, Registers{0x4148, 0x0000}},
        {ModbusFormat::Float32, kLow, kBytesHigh, false, 0.1, -40, 525, Registers{0x0000, 0x4148}},
        {ModbusFormat::Float32, kHigh, kBytesLow, false, 1, 0, 1, Registers{0x803F, 0x0000}},
        {ModbusFormat::Float32, kHigh, kBytesHigh, false, 1, 0, -2, Registers{0xC000, 0x0000}},
    };
    for (const FormCase &c : cases) {
        const RegisterForm form{c.format, c.words, c.bytes, c.scaled};
        // Comparing the optionals checks refusals as well: an empty result equals only a row with
        // std::nullopt.
        EXPECT_EQ(registersFromRaw(c.raw, form, {c.scale, c.offset, {}}), c.registers)
            << formatName(c.format) << " raw " << c.raw;
    }
}

TEST(RegisterFormat, RawValueOfWrittenRegistersPerFormatAndOrder)
{
    // The same bits give different raw values by format: FFF9 is -7 as int16 and 65529 as uint16.
    // Scaled rows undo the scale, so -7 / 0.5 is -14 and 3000000 / 0.01 is 300000000. The float32
    // 0x4144CCCD is only close to 12.3, so getting 123 back at scale 0.1 needs rounding.
    const FormCase cases[] = {
        {ModbusFormat::Int16, kHigh, kBytesHigh, false, 1, 0, -7, Registers{0xFFF9}},
        {ModbusFormat::Int16, kHigh, kBytesLow, false, 1, 0, 0x3412, Registers{0x1234}},
        {ModbusFormat::Uint16, kHigh, kBytesHigh, false, 1, 0, 65529, Registers{0xFFF9}},
        {ModbusFormat::Word16, kHigh, kBytesHigh, false, 1, 0, 65535, Registers{0xFFFF}},
        {ModbusFormat::Int32, kHigh, kBytesHigh, false, 1, 0, -100000, Registers{0xFFFE, 0x7960}},
        {ModbusFormat::Int32, kLow, kBytesHigh, false, 1, 0, -100000, Registers{0x7960, 0xFFFE}},
        {ModbusFormat::Uint32, kHigh, kBytesHigh, false, 1, 0, INT32_MAX,
         Registers{0x7FFF, 0xFFFF}},
        // 2^31 is no raw 32-bit signed value: refused.
        {ModbusFormat::Uint32, kHigh, kBytesHigh, false, 1, 0, 0, std::nullopt},
        {ModbusFormat::Int16, kHigh, kBytesHigh, true, 0.5, 0, -14, Registers{0xFFF9}},
        {ModbusFormat::Uint32, kHigh, kBytesHigh, true, 0.01, 0, 300000000,
         Registers{0x002D, 0xC6C0}}, // 3000000
        {ModbusFormat::Float32, kHigh, kBytesHigh, false, 0.1, -40, 525, Registers{0x4148, 0x0000}},
        {ModbusFormat::Float32, kHigh, kBytesHigh, false, 0.1, 0, 123, Registers{0x4144, 0xCCCD}},
        // NaN and a value past the wire: refused.
        {ModbusFormat::Float32, kHigh, kBytesHigh, false, 1, 0, 0, std::nullopt},
        {ModbusFormat::Float32, kHigh, kBytesHigh, false, 1, 0, 0, std::nullopt},
    };
    const Registers uint32Past{0x8000, 0x0000};
    const Registers nan{0x7FC0, 0x0000};
    const Registers huge{0x5F00, 0x0000}; // 2^63
    // Taken in the order of the rows without registers: the Uint32 row gets uint32Past, then the
    // two Float32 rows get nan and huge. Another such row needs its input at the matching place
    // here, or the index runs past the end.
    const Registers *refusedInput[] = {&uint32Past, &nan, &huge};
    int refused = 0;
    for (const FormCase &c : cases) {
        const RegisterForm form{c.format, c.words, c.bytes, c.scaled};
        // Only the chosen side of the conditional is evaluated, so refused advances on rows
        // without registers alone.
        const Registers &written = c.registers ? *c.registers : *refusedInput[refused++];
        const RawConversion raw =
            rawFromRegisters(written.data(), form, {c.scale, c.offset, {}}, kInt32Wire);
        EXPECT_EQ(raw.ok, c.registers.has_value()) << formatName(c.format) << " " << raw.reason;
        if (c.registers) {
            EXPECT_EQ(raw.raw, c.raw) << formatName(c.format);
        }
    }
    // The delimited wire of types 3 to 5 carries 0 to 65535: an int16 of -1 is refused.
    const Registers minusOne{0xFFFF};
    // The format itself can hold -1, as the -7 in the table's first row shows under kInt32Wire;
    // here the narrower range is what refuses it.
    EXPECT_FALSE(rawFromRegisters(minusOne.data(), {ModbusFormat::Int16, kHigh, kBytesHigh, false},
                                  {}, {0, 65535})
                     .ok);
}

TEST(RegisterFormat, FormatsByNameAndTheirRegisters)
{
    // The whole name has to match: "float" is not taken as short for "float32".
    EXPECT_EQ(formatNamed("float32"), ModbusFormat::Float32);
    EXPECT_EQ(formatNamed("uint16"), ModbusFormat::Uint16);
    EXPECT_EQ(formatNamed("word16"), std::nullopt); // the registers = 1 form has no name to ask
    EXPECT_EQ(formatNamed("float"), std::nullopt);
    EXPECT_EQ(registersOf(ModbusFormat::Int16), 1);
    EXPECT_EQ(registersOf(ModbusFormat::Uint32), 2);
}
} // namespace
