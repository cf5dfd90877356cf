// The checksum byte that ends every request frame.

#include <gtest/gtest.h>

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
