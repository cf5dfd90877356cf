// SPDX-License-Identifier: MIT
#include "gateway/modbus/register_format.h"

#include <cmath>
#include <cstring>

namespace {
// One line of the table that sizes, names and bounds each format. The bounds are doubles, which
// hold every 32-bit integer exactly.
struct FormatRow {
    ModbusFormat format;
    const char *name;
    int registers;
    double lowest, highest; // what the registers carry
};

constexpr FormatRow kFormats[] = {
    {ModbusFormat::Int16, "int16", 1, -32768.0, 32767.0},
    {ModbusFormat::Uint16, "uint16", 1, 0.0, 65535.0},
    {ModbusFormat::Int32, "int32", 2, -2147483648.0, 2147483647.0},
    {ModbusFormat::Uint32, "uint32", 2, 0.0, 4294967295.0},
    {ModbusFormat::Float32, "float32", 2, -3.4028234663852886e38, 3.4028234663852886e38},
    {ModbusFormat::Word16, "word16", 1, -32768.0, 65535.0},
};

const FormatRow &rowOf(ModbusFormat format)
{
    for (const FormatRow &row : kFormats) {
        if (row.format == format)
            return row;
    }
    // A value outside the table is treated as int32, the default of RegisterForm.
    return kFormats[2];
}

// Swapping twice gives the value back, so reads and writes share it. 0x1234 becomes 0x3412; the
// cast drops the bits the shift pushed above 16.
std::uint16_t swapped(std::uint16_t value, ByteOrder order)
{
    return order == ByteOrder::HighFirst ? value
                                         : static_cast<std::uint16_t>(value << 8 | value >> 8);
}

// The 32 bits of a two-register value, the register at the lower address first.
void splitBits(std::uint32_t bits, const RegisterForm &form, std::vector<std::uint16_t> &out)
{
    // For 0x12345678, high-first gives 0x1234, 0x5678 and low-first 0x5678, 0x1234. The byte order
    // then acts inside each register, independently of the word order.
    const auto high = static_cast<std::uint16_t>(bits >> 16);
    const auto low = static_cast<std::uint16_t>(bits & 0xFFFF);
    const bool highFirst = form.wordOrder == WordOrder::HighFirst;
    out.push_back(swapped(highFirst ? high : low, form.byteOrder));
    out.push_back(swapped(highFirst ? low : high, form.byteOrder));
}

// The inverse of splitBits(): the bytes are put right first, then the words. It reads two
// registers, so the caller must supply both.
std::uint32_t joinedBits(const std::uint16_t *registers, const RegisterForm &form)
{
    const std::uint32_t first = swapped(registers[0], form.byteOrder);
    const std::uint32_t second = swapped(registers[1], form.byteOrder);
    return form.wordOrder == WordOrder::HighFirst ? first << 16 | second : second << 16 | first;
}

// Decides which scaling a write gets. Float32 counts even when scaled is false.
bool carriesEngineering(const RegisterForm &form)
{
    return form.format == ModbusFormat::Float32 || form.scaled;
}
} // namespace

int registersOf(ModbusFormat format)
{
    return rowOf(format).registers;
}

const char *formatName(ModbusFormat format)
{
    return rowOf(format).name;
}

std::optional<ModbusFormat> formatNamed(const std::string &name)
{
    for (const FormatRow &row : kFormats) {
        // Word16 has a name for output but is not accepted as input, so "word16" gives no format,
        // like an unknown name.
        if (row.format != ModbusFormat::Word16 && name == row.name)
            return row.format;
    }
    return std::nullopt;
}

std::optional<std::vector<std::uint16_t>>
registersFromRaw(std::int32_t raw, const RegisterForm &form, const TagScaling &scaling)
{
    const FormatRow &row = rowOf(form.format);
    std::vector<std::uint16_t> registers;
    if (form.format == ModbusFormat::Float32) {
        const double engineering = engineeringFromRaw(raw, scaling);
        // Written as a negated "inside" test so that NaN, which fails every comparison, is refused
        // too.
        if (!(engineering >= row.lowest && engineering <= row.highest))
            return std::nullopt;
        const auto single = static_cast<float>(engineering);
        std::uint32_t bits = 0;
        std::memcpy(&bits, &single, sizeof bits);
        splitBits(bits, form, registers);
        return registers;
    }
    // Rounding comes before the range check: for int16, 32767.4 becomes 32767 and fits, while
    // 32767.5 becomes 32768 and is refused.
    const double value =
        form.scaled ? std::round(engineeringFromRaw(raw, scaling)) : static_cast<double>(raw);
    if (!(value >= row.lowest && value <= row.highest))
        return std::nullopt;
    // 64 bits hold both the int32 and the uint32 range. The mask then keeps the two's complement
    // bits: -1 goes out as 0xFFFF in one register.
    const auto whole = static_cast<std::int64_t>(value);
    if (row.registers == 1)
        registers.push_back(swapped(static_cast<std::uint16_t>(whole & 0xFFFF), form.byteOrder));
    else
        splitBits(static_cast<std::uint32_t>(whole & 0xFFFFFFFF), form, registers);
    return registers;
}

// Builds the number the registers stand for, then leaves conversion and range check to
// rawFromEngineering(), whose result is returned unchanged.
RawConversion rawFromRegisters(const std::uint16_t *registers, const RegisterForm &form,
                               const TagScaling &scaling, RawRange range)
{
    double value = 0;
    switch (form.format) {
    case ModbusFormat::Int16:
        // The cast restores the sign: 0xFFFF is -1 here, but 65535 as uint16 or word16. A word16
        // element read as -1 is therefore not written back as -1.
        value = static_cast<std::int16_t>(swapped(registers[0], form.byteOrder));
        break;
    case ModbusFormat::Uint16:
    case ModbusFormat::Word16:
        value = swapped(registers[0], form.byteOrder);
        break;
    case ModbusFormat::Int32:
        value = static_cast<std::int32_t>(joinedBits(registers, form));
        break;
    case ModbusFormat::Uint32:
        value = joinedBits(registers, form);
        break;
    case ModbusFormat::Float32: {
        const std::uint32_t bits = joinedBits(registers, form);
        float single = 0;
        std::memcpy(&single, &bits, sizeof single);
        value = single;
        break;
    }
    }
    if (carriesEngineering(form))
        return rawFromEngineering(value, scaling, range);
    // An unscaled integer is already the raw value, so the tag's own scaling must not be applied;
    // the range goes along all the same.
    return rawFromEngineering(value, TagScaling(), range);
}
