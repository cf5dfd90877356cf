// SPDX-License-Identifier: MIT
#ifndef JETTER_FRAME_CHECKSUM_H
#define JETTER_FRAME_CHECKSUM_H

#include <QByteArray>

#include <cstdint>

// The additive checksum that ends every request frame of both wire variants: the sum of
// the first `length` bytes, each taken as 0 to 255 (bytes past the end of `bytes` are not
// read). Frames carry its low 8 bits, the byte sum modulo 256: "abc" sums to 294, sent as
// 0x26.
std::int32_t FrameChecksum(const QByteArray &bytes, std::uint16_t length);

#endif
