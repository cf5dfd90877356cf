// SPDX-License-Identifier: MIT
// The checksum byte that ends every request frame.

#include <gtest/gtest.h>

#include "protocol/frame_bytes.h"
#include "protocol/frame_checksum.h"

TEST(FrameChecksum, SumsTheBytesAsUnsignedValues)
{
    EXPECT_EQ(FrameChecksum(QByteArray("abc"), 3), 294);
    EXPECT_EQ(FrameChecksum(QByteArray(300, '\xFF'), 300), 300 * 255);
}

TEST(FrameChecksum, CoversOnlyTheFirstLengthBytes)
{
    const QByteArray bytes("\x01\x02\x03\x04", 4);
    EXPECT_EQ(FrameChecksum(bytes, 0), 0);
    EXPECT_EQ(FrameChecksum(bytes, 2), 3);
    EXPECT_EQ(FrameChecksum(bytes, 100), 10); // never reads past the bytes
}

// A frame being built keeps the sum of its bytes as they come in; it must agree with a sum
// over the finished bytes however they were added, replaced or cut at the capacity.
TEST(FrameBufferChecksum, AgreesWithTheSumOfItsBytes)
{
    FrameBuffer frame;
    appendByte(frame, 0);
    appendBigEndian(frame, -2, 4);
    frame.append("\x80\x7F", 2);
    appendBigEndian(frame, 0x123456, 3);
    frame.set(0, '\xF0');
    const QByteArray bytes = frame.toByteArray();
    ASSERT_EQ(bytes, QByteArray("\xF0\xFF\xFF\xFF\xFE\x80\x7F\x12\x34\x56", 10));
    for (int covered = 0; covered <= bytes.size() + 1; ++covered)
        EXPECT_EQ(FrameChecksum(frame, static_cast<std::uint16_t>(covered)),
                  FrameChecksum(bytes, static_cast<std::uint16_t>(covered)))
            << covered;
}

TEST(FrameBufferChecksum, BytesPastTheCapacityAreDroppedAndNotCounted)
{
    FrameBuffer frame;
    const QByteArray many(FrameBuffer::kCapacity - 2, '\x01');
    frame.append(many);
    appendBigEndian(frame, 0x02030405, 4); // two of its bytes fit
    frame.append(QByteArray(10, '\x09'));
    frame.append('\x09');
    ASSERT_EQ(frame.size(), FrameBuffer::kCapacity);
    EXPECT_EQ(FrameChecksum(frame, FrameBuffer::kCapacity), many.size() + 0x02 + 0x03);
    EXPECT_EQ(frame.toByteArray().right(2), QByteArray("\x02\x03", 2));
}
