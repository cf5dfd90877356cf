// SPDX-License-Identifier: MIT
#include "protocol/length_prefixed_encoder.h"

#include "core/wrapping_arithmetic.h"
#include "image/register_image.h"
#include "protocol/frame_bytes.h"
#include "protocol/queued_request.h"

namespace {
// Frame layout (offsets in bytes; multi-byte fields most significant byte first):
//
//   offset | width | content
//   -------+-------+-----------------------------------------------------------
//    0     | 1     | total frame length, this byte and the checksum included
//    1     | 1     | hostId
//    2     | 1     | frameCode
//    3     | 1     | checkCode
//    4     | 1     | station
//    5     | 2     | dataType
//    7     | 4     | address
//   11     | 2     | count
//   13     | 4     | param1
//   17     | 4     | param2
//   21     | D     | writes only: the D bytes of data, unchanged
//   21 + D | 1     | checksum of bytes 0 .. 20 + D
constexpr int kHeaderLength = 21; // the length byte and the 20-byte header
// The length byte counts the whole frame, so 255 bytes is the longest frame it can
// describe: 21 header bytes, 233 data bytes and the checksum.
constexpr int kLongestFrame = 0xFF;

// A write is answered by one acknowledgement byte that carries no value.
constexpr ReplyShape kWriteReply{1, 0, 0};

// The length byte is written last, once the frame's length is known.
FrameBuffer header(const VarInfo &var)
{
    FrameBuffer frame;
    appendByte(frame, 0);
    appendByte(frame, var.hostId);
    appendByte(frame, var.frameCode);
    appendByte(frame, var.checkCode);
    appendByte(frame, var.station);
    appendBigEndian(frame, var.dataType, 2);
    appendBigEndian(frame, var.address, 4);
    appendBigEndian(frame, var.count, 2);
    appendBigEndian(frame, var.param1, 4);
    appendBigEndian(frame, var.param2, 4);
    return frame;
}

void finish(FrameBuffer &frame)
{
    frame.set(0, static_cast<char>(frame.size() + 1));
    appendChecksum(frame, frame.size());
}

// The reply carries `count` values of w bytes behind one leading byte, and three more:
// w is 4 for word types (any type above 2, compared unsigned) and 2 for bit types.
ReplyShape readReply(const VarInfo &var)
{
    const std::int32_t width = static_cast<std::uint32_t>(var.dataType) > 2 ? 4 : 2;
    const std::int32_t valueBytes = wrappingMultiply(var.count, width);
    return {wrappingAdd(valueBytes, 4), 1, valueBytes};
}
} // namespace

int EncodeLengthPrefixedRead(Jetter &driver, const VarInfo &var)
{
    FrameBuffer frame = header(var);
    finish(frame);
    queueRequest(driver, frame, readReply(var), var);
    expectReplies(driver, 1);
    return 1;
}

int EncodeLengthPrefixedWrite(Jetter &driver, const VarInfo &var)
{
    if (kHeaderLength + var.data.size() + 1 > kLongestFrame)
        return 0;
    FrameBuffer frame = header(var);
    frame.append(var.data);
    finish(frame);
    queueRequest(driver, frame, kWriteReply, var);
    expectReplies(driver, 1);
    UpdateRegisterImage(driver, var);
    return 1;
}
