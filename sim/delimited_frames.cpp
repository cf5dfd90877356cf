// SPDX-License-Identifier: MIT
#include "sim/delimited_frames.h"

#include <algorithm>
#include <iterator>

#include "sim/sim_checksum.h"

namespace {
constexpr std::uint8_t kStart = 0xDA;
constexpr std::uint8_t kEnd = 0xDB;

// Requests (offsets in bytes; multi-byte fields most significant byte first). No byte is
// escaped: an address or checksum byte may itself be 0xDA or 0xDB.
//
// | offset | G..M (6)  | Q (7)      | R (10)      | 7E (10)    | 7F (15)        |
// |--------|-----------|------------|-------------|------------|----------------|
// | 0      | DA        | DA         | DA          | DA         | DA             |
// | 1      | command   | 51         | 52          | 7E         | 7F             |
// | 2      | addr 15-8 | addr 23-16 | addr 23-16  | 01         | 01             |
// | 3      | addr 7-0  | addr 15-8  | addr 15-8   | 00         | 00             |
// | 4      | sum 0-3   | addr 7-0   | addr 7-0    | addr 31-24 | addr 31-24     |
// | 5      | DB        | sum 0-4    | value 23-16 | addr 23-16 | addr 23-16     |
// | 6      |           | DB         | value 15-8  | addr 15-8  | addr 15-8      |
// | 7      |           |            | value 7-0   | addr 7-0   | addr 7-0       |
// | 8      |           |            | sum 0-7     | sum 0-7    | sub-code 0A/0B |
// | 9      |           |            | DB          | DB         | value 31-24    |
// | 10-12  |           |            |             |            | value 23-0     |
// | 13     |           |            |             |            | sum 0-7        |
// | 14     |           |            |             |            | DB             |
//
// "sum a-b" is the checksum of bytes a to b; the 7F one leaves out the sub-code and the value.
// G, H, I and J carry a bit number, K, L and M an address; I and L set the bit, J and M clear
// it. Hosts fill the 24-bit value of R with 00 and a 16-bit value.
//
// Replies:
// | shape      | bytes                  | length | checksum of |
// |------------|------------------------|--------|-------------|
// | BitValue   | DA cmd v DB            | 4      | (none)      |
// | ShortValue | DA 51 v23..v0 cs DB    | 7      | bytes 0-4   |
// | LongValue  | DA 7E 01 v31..v0 cs DB | 9      | bytes 0-6   |
// | Ack        | DA cmd cs DB           | 4      | bytes 0-1   |

enum Action { Read, SetBit, ClearBit, WriteValue };
enum ReplyShape { BitValue, ShortValue, LongValue, Ack };
constexpr SimValueGroup Bit = SimValueGroup::Bit;
constexpr SimValueGroup ShortWord = SimValueGroup::ShortWord;
constexpr SimValueGroup LongWord = SimValueGroup::LongWord;

struct Command {
    std::uint8_t code;
    std::size_t frameLength;
    std::size_t summedBytes; // the checksum covers bytes 0 to summedBytes - 1
    bool typePrefix;         // bytes 2-3 are 01 00
    std::size_t addressOffset;
    std::size_t addressWidth;
    Action action;
    std::size_t valueOffset; // WriteValue only
    std::size_t valueWidth;  // WriteValue only
    bool subCode;            // byte 8 is 0x0A or 0x0B, both writing the same space
    int space;
    SimValueGroup group;
    ReplyShape reply;
};

// clang-format off
constexpr Command kCommands[] = {
//   code frame sum prefix address action     value sub-code space        group      reply
    {0x47,  6, 4, false, 2, 2, Read,       0, 0, false, SimSpaceG,    Bit,       BitValue},
    {0x48,  6, 4, false, 2, 2, Read,       0, 0, false, SimSpaceHIJ,  Bit,       BitValue},
    {0x49,  6, 4, false, 2, 2, SetBit,     0, 0, false, SimSpaceHIJ,  Bit,       Ack},
    {0x4A,  6, 4, false, 2, 2, ClearBit,   0, 0, false, SimSpaceHIJ,  Bit,       Ack},
    {0x4B,  6, 4, false, 2, 2, Read,       0, 0, false, SimSpaceKLM,  Bit,       BitValue},
    {0x4C,  6, 4, false, 2, 2, SetBit,     0, 0, false, SimSpaceKLM,  Bit,       Ack},
    {0x4D,  6, 4, false, 2, 2, ClearBit,   0, 0, false, SimSpaceKLM,  Bit,       Ack},
    {0x51,  7, 5, false, 2, 3, Read,       0, 0, false, SimSpaceQR,   ShortWord, ShortValue},
    {0x52, 10, 8, false, 2, 3, WriteValue, 5, 3, false, SimSpaceQR,   ShortWord, Ack},
    {0x7E, 10, 8, true,  4, 4, Read,       0, 0, false, SimSpace7E7F, LongWord,  LongValue},
    {0x7F, 15, 8, true,  4, 4, WriteValue, 9, 4, true,  SimSpace7E7F, LongWord,  Ack},
};
// clang-format on

const Command *findCommand(std::uint8_t code)
{
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [code](const Command &c) { return c.code == code; });
    return found == std::end(kCommands) ? nullptr : found;
}

std::uint32_t readBigEndian(const std::uint8_t *bytes, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// A 3-byte field holds a 24-bit two's complement value.
std::int32_t signedField(std::uint32_t field, std::size_t width)
{
    if (width == 3 && (field & 0x800000u) != 0)
        field |= 0xFF000000u;
    return static_cast<std::int32_t>(field);
}

bool isWellFormed(const Command &command, const std::uint8_t *frame)
{
    const std::size_t last = command.frameLength - 1;
    if (frame[last] != kEnd || frame[last - 1] != simChecksum(frame, command.summedBytes))
        return false;
    if (command.typePrefix && (frame[2] != 0x01 || frame[3] != 0x00))
        return false;
    return !command.subCode || frame[8] == 0x0A || frame[8] == 0x0B;
}

std::int32_t writtenValue(const Command &command, const std::uint8_t *frame)
{
    switch (command.action) {
    case SetBit:
        return 1;
    case ClearBit:
        return 0;
    case WriteValue:
        return signedField(readBigEndian(frame + command.valueOffset, command.valueWidth),
                           command.valueWidth);
    case Read:
        break;
    }
    return 0;
}

void appendBigEndian(std::vector<std::uint8_t> &out, std::int32_t value, int width)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

void closeWithChecksum(std::vector<std::uint8_t> &out)
{
    out.push_back(simChecksum(out.data(), out.size()));
    out.push_back(kEnd);
}
} // namespace

SimCut cutDelimitedFrame(const std::uint8_t *bytes, std::size_t size, SimRequest &request)
{
    if (size == 0)
        return {SimCutResult::NeedMore, 0};
    if (bytes[0] != kStart)
        return {SimCutResult::Malformed, 0};
    if (size < 2)
        return {SimCutResult::NeedMore, 0};
    const Command *command = findCommand(bytes[1]);
    if (command == nullptr)
        return {SimCutResult::Malformed, 0};
    if (size < command->frameLength)
        return {SimCutResult::NeedMore, 0};
    if (!isWellFormed(*command, bytes))
        return {SimCutResult::Malformed, 0};

    request = SimRequest{};
    request.isWrite = command->action != Read;
    request.space = command->space;
    request.group = command->group;
    request.address = readBigEndian(bytes + command->addressOffset, command->addressWidth);
    request.count = 1;
    request.command = command->code;
    if (request.isWrite)
        request.values.push_back(writtenValue(*command, bytes));
    return {SimCutResult::Request, command->frameLength};
}

std::vector<std::uint8_t> buildDelimitedReply(const SimRequest &request,
                                              const std::vector<std::int32_t> &values)
{
    const std::int32_t value = values.empty() ? 0 : values.front();
    const Command *command = findCommand(request.command);
    std::vector<std::uint8_t> out{kStart, request.command};
    switch (command == nullptr ? Ack : command->reply) {
    case BitValue:
        out.push_back(value != 0 ? 1 : 0);
        out.push_back(kEnd);
        break;
    case ShortValue:
        appendBigEndian(out, value, 3);
        closeWithChecksum(out);
        break;
    case LongValue:
        out.push_back(0x01);
        appendBigEndian(out, value, 4);
        closeWithChecksum(out);
        break;
    case Ack:
        closeWithChecksum(out);
        break;
    }
    return out;
}
