// SPDX-License-Identifier: MIT
#include "protocol/delimited_write_encoder.h"

#include "core/last_exchange.h"
#include "core/wrapping_arithmetic.h"
#include "image/data_types.h"
#include "image/register_image.h"
#include "protocol/bit_number.h"
#include "protocol/delimited_frame.h"
#include "protocol/queued_request.h"

namespace {
// Every write is acknowledged by four bytes that carry no value.
constexpr ReplyShape kWriteReply{4, 0, 0};

// Types 1 and 2, one 6-byte frame per element E = address + k:
//   0: DA | 1: command | 2-3: address field of E | 4: checksum of 0-3 | 5: DB
// Type 1 sends the bit number of E, type 2 E itself. The command says on or off.
struct BitCommands {
    char on;  // the element's value byte is 1
    char off; // any other value byte
};
constexpr BitCommands kBitWrite[] = {{'I', 'J'}, {'L', 'M'}}; // types 1 and 2

// Types 3 to 5, one 10-byte frame per element A = address + k:
//   0: DA | 1: "R" | 2-4: A, 24 bits | 5: 00 | 6: high byte | 7: low byte
//   8: checksum of 0-7 | 9: DB
constexpr char kShortWordWrite = 'R';

// Types 6 and 7, one 15-byte frame per element A = address + k:
//   0: DA | 1-3: 7F 01 00 | 4-7: A, 32 bits | 8: sub-code | 9-12: value, MSB first
//   13: checksum of bytes 0-7 only | 14: DB
constexpr char kLongWordWrite[] = {'\x7F', '\x01', '\x00'};
constexpr int kLongWordChecked = 8;
// The sub-code tells the controller the type; type 8 has none and is not written.
constexpr char kLongWordSubCode[] = {'\x0A', '\x0B'};

// A word write's count is in 16-bit halves: type 3 sends one frame per count, the others one
// per value; a count below one value still sends one frame.
std::int32_t wordFrames(const VarInfo &var)
{
    const std::int32_t wanted = var.dataType == kFirstWordType ? var.count : var.count / 2;
    return framesFor(wanted > 0 ? wanted : 1, Jetter::kWordElements);
}

// Queues frames 0 .. frames-1, built by `frameFor(k)`, and counts their replies.
template <typename FrameFor>
int queueWrites(Jetter &driver, const VarInfo &var, std::int32_t frames, FrameFor frameFor)
{
    for (std::int32_t k = 0; k < frames; ++k)
        queueRequest(driver, frameFor(k), kWriteReply, var);
    expectReplies(driver, frames);
    return frames > 0 ? frames : 0;
}
} // namespace

int EncodeDelimitedWrite(Jetter &driver, const VarInfo &var)
{
    int frames = 0;
    switch (typeGroup(var.dataType)) {
    case TypeGroup::Bit:
        frames = EncodeBitWrite(driver, var);
        break;
    case TypeGroup::ShortWord:
        frames = EncodeShortWordWrite(driver, var);
        break;
    case TypeGroup::LongWord:
        frames = EncodeLongWordWrite(driver, var);
        break;
    case TypeGroup::None:
        break;
    }
    if (!lastExchangeFailed(driver))
        UpdateRegisterImage(driver, var);
    return frames;
}

int EncodeBitWrite(Jetter &driver, const VarInfo &var)
{
    if (var.dataType != 1 && var.dataType != 2)
        return 0;
    const BitCommands commands = kBitWrite[var.dataType - 1];
    const std::int32_t frames = framesFor(var.count, Jetter::kBitElements);
    return queueWrites(driver, var, frames, [&](std::int32_t k) {
        const std::int32_t element = wrappingAdd(var.address, k);
        FrameBuffer frame;
        frame.append(kFrameStart);
        frame.append(valueByte(var.data, k) == 1 ? commands.on : commands.off);
        appendBigEndian(frame, var.dataType == 1 ? bitNumber(element) : element, 2);
        closeFrame(frame);
        return frame;
    });
}

int EncodeShortWordWrite(Jetter &driver, const VarInfo &var)
{
    if (typeGroup(var.dataType) != TypeGroup::ShortWord)
        return 0;
    // Type 3 takes value k from bytes 2k and 2k + 1; types 4 and 5 from the low half of
    // the host's four-byte value k.
    const std::int64_t stride = var.dataType == kFirstWordType ? 2 : 4;
    return queueWrites(driver, var, wordFrames(var), [&](std::int32_t k) {
        FrameBuffer frame;
        frame.append(kFrameStart);
        frame.append(kShortWordWrite);
        appendBigEndian(frame, wrappingAdd(var.address, k), 3);
        appendByte(frame, 0);
        appendByte(frame, valueByte(var.data, stride * k + 1));
        appendByte(frame, valueByte(var.data, stride * k));
        closeFrame(frame);
        return frame;
    });
}

int EncodeLongWordWrite(Jetter &driver, const VarInfo &var)
{
    const int subCode = var.dataType - 6;
    if (subCode < 0 || subCode > 1)
        return 0;
    return queueWrites(driver, var, wordFrames(var), [&](std::int32_t k) {
        FrameBuffer frame;
        frame.append(kFrameStart);
        frame.append(kLongWordWrite, sizeof kLongWordWrite);
        appendBigEndian(frame, wrappingAdd(var.address, k), 4);
        frame.append(kLongWordSubCode[subCode]);
        for (std::int64_t byte = 3; byte >= 0; --byte)
            appendByte(frame, valueByte(var.data, std::int64_t{4} * k + byte));
        appendChecksum(frame, kLongWordChecked);
        frame.append(kFrameEnd);
        return frame;
    });
}
