#ifndef JETTER_FRAME_BYTES_H
#define JETTER_FRAME_BYTES_H

// Building blocks of request frames. Multi-byte fields go most significant byte first; a
// field narrower than its source carries the source's low bits.

#include <QByteArray>

#include <cstdint>

#include "protocol/frame_checksum.h"

// Appends the low `width` bytes of `value`, most significant first.
inline void appendBigEndian(QByteArray &frame, std::int32_t value, int width)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        frame.append(static_cast<char>(bits >> shift & 0xFF));
}

inline void appendByte(QByteArray &frame, std::int32_t value)
{
    appendBigEndian(frame, value, 1);
}

// Appends the low byte of the checksum over the first `covered` bytes of the frame.
inline void appendChecksum(QByteArray &frame, int covered)
{
    appendByte(frame, FrameChecksum(frame, static_cast<std::uint16_t>(covered)));
}

// Byte `index` of a write's value bytes; positions past the end are sent as 0.
inline std::uint8_t valueByte(const QByteArray &data, std::int64_t index)
{
    return index < data.size() ? static_cast<std::uint8_t>(data.at(static_cast<int>(index))) : 0;
}

#endif
