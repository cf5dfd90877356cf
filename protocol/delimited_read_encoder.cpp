// SPDX-License-Identifier: MIT
#include "protocol/delimited_read_encoder.h"

#include "core/wrapping_arithmetic.h"
#include "image/data_types.h"
#include "protocol/bit_number.h"
#include "protocol/delimited_frame.h"
#include "protocol/queued_request.h"

namespace {
// Bit types, one 6-byte frame:
//   0: DA | 1: command | 2-3: address field | 4: checksum of 0-3 | 5: DB
// The reply carries the value in one byte at offset 2.
constexpr ReplyShape kBitReply{4, 2, 1};

// Types 3 to 5, one 7-byte frame per element A:
//   0: DA | 1: "Q" | 2-4: A, 24 bits | 5: checksum of 0-4 | 6: DB
// The reply carries three value bytes from offset 2.
constexpr char kShortWordRead = 'Q';
constexpr ReplyShape kShortWordReply{7, 2, 3};

// Types 6 to 8, one 10-byte frame per element A:
//   0: DA | 1-3: 7E 01 00 | 4-7: A, 32 bits | 8: checksum of 0-7 | 9: DB
// The reply carries four value bytes from offset 3.
constexpr char kLongWordRead[] = {'\x7E', '\x01', '\x00'};
constexpr ReplyShape kLongWordReply{9, 3, 4};

// "G", "H" and "K" read a bit of type 0, 1 and 2.
constexpr char kBitRead[] = {'G', 'H', 'K'};

// Types 0 and 1 send the bit number of their decimal bit address, type 2 the address.
std::int32_t bitAddressField(const VarInfo &var)
{
    return var.dataType == 2 ? var.address : bitNumber(var.address);
}

// Queues one frame per element, built by `frameFor` for the element's address; the var
// of each request carries that address.
int queueElementReads(Jetter &driver, const VarInfo &var, const ReplyShape &reply,
                      ElementFrame frameFor)
{
    const std::int32_t frames = framesFor(var.count, Jetter::kWordElements);
    queueElementRequests(driver, frames, reply, var, frameFor);
    expectReplies(driver, frames);
    return frames > 0 ? frames : 0;
}
} // namespace

int EncodeDelimitedRead(Jetter &driver, const VarInfo &var)
{
    switch (typeGroup(var.dataType)) {
    case TypeGroup::Bit:
        return EncodeBitRead(driver, var);
    case TypeGroup::ShortWord:
        return EncodeShortWordRead(driver, var);
    case TypeGroup::LongWord:
        return EncodeLongWordRead(driver, var);
    case TypeGroup::None:
        break;
    }
    return 0;
}

int EncodeBitRead(Jetter &driver, const VarInfo &var)
{
    if (typeGroup(var.dataType) != TypeGroup::Bit)
        return 0;
    FrameBuffer frame;
    frame.append(kFrameStart);
    frame.append(kBitRead[var.dataType]);
    appendBigEndian(frame, bitAddressField(var), 2);
    closeFrame(frame);
    queueRequest(driver, frame, kBitReply, var);
    expectReplies(driver, 1);
    return 1;
}

int EncodeShortWordRead(Jetter &driver, const VarInfo &var)
{
    return queueElementReads(driver, var, kShortWordReply, [](std::int32_t address) {
        FrameBuffer frame;
        frame.append(kFrameStart);
        frame.append(kShortWordRead);
        appendBigEndian(frame, address, 3);
        closeFrame(frame);
        return frame;
    });
}

int EncodeLongWordRead(Jetter &driver, const VarInfo &var)
{
    return queueElementReads(driver, var, kLongWordReply, [](std::int32_t address) {
        FrameBuffer frame;
        frame.append(kFrameStart);
        frame.append(kLongWordRead, sizeof kLongWordRead);
        appendBigEndian(frame, address, 4);
        closeFrame(frame);
        return frame;
    });
}
