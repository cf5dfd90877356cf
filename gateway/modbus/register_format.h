// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MODBUS_REGISTER_FORMAT_H
#define JETTER_GATEWAY_MODBUS_REGISTER_FORMAT_H

// One element of a word tag in Modbus registers, in its mapping's format:
//
// | format  | registers | carries                                         | a read outside it |
// |---------|-----------|-------------------------------------------------|-------------------|
// | int16   | 1         | -32768 to 32767                                 | exception 4       |
// | uint16  | 1         | 0 to 65535                                      | exception 4       |
// | int32   | 2         | -2^31 to 2^31 - 1                               | exception 4       |
// | uint32  | 2         | 0 to 2^32 - 1                                   | exception 4       |
// | float32 | 2         | the engineering value, IEEE 754 single          | exception 4       |
// | word16  | 1         | reads -32768 to 65535, writes 0 to 65535 (what  | exception 4       |
// |         |           | registers = 1 without a format always did)      |                   |
//
// Integer formats carry the raw value, or with `scaled` the engineering value rounded (halves
// away from zero); float32 always the engineering value. Two registers go in the word order
// (high-first: the high 16 bits at the lower address), the bytes of each register in the byte
// order (high-first: the high byte first on the wire, as Modbus sends a register). A write
// comes back the same way and is converted to raw (gateway/tags/engineering_value.h); one the
// tag's wire cannot carry is refused with its reason.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gateway/tags/engineering_value.h"

enum class ModbusFormat { Int16, Uint16, Int32, Uint32, Float32, Word16 };
enum class WordOrder { HighFirst, LowFirst };
enum class ByteOrder { HighFirst, LowFirst };

struct RegisterForm {
    ModbusFormat format = ModbusFormat::Int32;
    WordOrder wordOrder = WordOrder::HighFirst;
    ByteOrder byteOrder = ByteOrder::HighFirst;
    bool scaled = false; // integer formats: the engineering value rounded, not the raw one
};

int registersOf(ModbusFormat format);
const char *formatName(ModbusFormat format);
std::optional<ModbusFormat> formatNamed(const std::string &name);

// The registers of one element from its raw value; none when the value does not fit the format.
std::optional<std::vector<std::uint16_t>>
registersFromRaw(std::int32_t raw, const RegisterForm &form, const TagScaling &scaling);

// The raw value from an element's registers (registersOf(form.format) of them).
RawConversion rawFromRegisters(const std::uint16_t *registers, const RegisterForm &form,
                               const TagScaling &scaling, RawRange range);

#endif
