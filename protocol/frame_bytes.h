// SPDX-License-Identifier: MIT
#ifndef JETTER_FRAME_BYTES_H
#define JETTER_FRAME_BYTES_H

// Building blocks of request frames. Multi-byte fields go most significant byte first; a
// field narrower than its source carries the source's low bits.

#include <QByteArray>

#include <cstdint>
#include <cstring>

#include "protocol/frame_checksum.h"

// Makes `target` hold the `size` bytes at `bytes`, in the buffer it has when that is its own
// and large enough. A request record reused for a frame of the same length, the steady
// state, skips the call to resize.
inline void copyFrameBytes(QByteArray &target, const char *bytes, int size)
{
    if (target.size() != size || !target.isDetached())
        target.resize(size);
    std::memcpy(target.data(), bytes, static_cast<std::size_t>(size));
}

// A request frame being built: each byte is stored in place, and the QByteArray the queue
// keeps is made once, in one allocation, when the frame is done. Every frame fits: the
// longest, a length-prefixed write, is 255 bytes, as its length byte allows.
class FrameBuffer {
public:
    static constexpr int kCapacity = 255;

    void append(char byte)
    {
        if (size_ < kCapacity) {
            bytes_[size_++] = byte;
            sum_ += static_cast<std::uint8_t>(byte);
        }
    }
    // Bytes that fit are stored through a local pointer, as appendField does; bytes past
    // the capacity are dropped, as one-byte appends drop them.
    void append(const char *bytes, int count)
    {
        if (count <= 0)
            return;
        if (count > kCapacity - size_) {
            for (int i = 0; i < count; ++i)
                append(bytes[i]);
            return;
        }
        char *out = bytes_ + size_;
        std::int32_t sum = 0;
        for (int i = 0; i < count; ++i) {
            out[i] = bytes[i];
            sum += static_cast<std::uint8_t>(bytes[i]);
        }
        size_ += count;
        sum_ += sum;
    }

    // Appends the low `width` bytes (1 to 4) of `bits`, most significant first. A field
    // that fits is stored through a local pointer, so the size and the sum are read once
    // and written once rather than around every byte.
    void appendField(std::uint32_t bits, int width)
    {
        if (width > kCapacity - size_) {
            for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
                append(static_cast<char>(bits >> shift & 0xFF));
            return;
        }
        char *out = bytes_ + size_;
        std::int32_t sum = 0;
#pragma GCC unroll 4
        for (int i = 0; i < width; ++i) {
            const auto byte = static_cast<std::uint8_t>(bits >> (8 * (width - 1 - i)));
            out[i] = static_cast<char>(byte);
            sum += byte;
        }
        size_ += width;
        sum_ += sum;
    }
    void append(const QByteArray &bytes)
    {
        append(bytes.constData(), bytes.size());
    }

    int size() const
    {
        return size_;
    }
    const char *data() const
    {
        return bytes_;
    }
    // Replaces byte `index` (below size()).
    void set(int index, char byte)
    {
        sum_ += static_cast<std::uint8_t>(byte) - static_cast<std::uint8_t>(bytes_[index]);
        bytes_[index] = byte;
    }
    QByteArray toByteArray() const
    {
        return QByteArray(bytes_, size_);
    }

    // Makes `target` hold the frame (copyFrameBytes).
    void copyInto(QByteArray &target) const
    {
        copyFrameBytes(target, bytes_, size_);
    }

    // The sum of the first `length` bytes, as FrameChecksum computes it. The sum of the
    // whole frame, what most checksums cover, is kept as the bytes come in, so the frame
    // is not read again.
    std::int32_t checksum(int length) const
    {
        if (length >= size_)
            return sum_;
        std::int32_t sum = 0;
        for (int i = 0; i < length; ++i)
            sum += static_cast<std::uint8_t>(bytes_[i]);
        return sum;
    }

private:
    char bytes_[kCapacity];
    int size_ = 0;
    std::int32_t sum_ = 0; // of bytes_[0 .. size_ - 1]
};

inline std::int32_t FrameChecksum(const FrameBuffer &frame, std::uint16_t length)
{
    return frame.checksum(length);
}

// Appends the low `width` bytes (1 to 4) of `value`, most significant first.
inline void appendBigEndian(FrameBuffer &frame, std::int32_t value, int width)
{
    frame.appendField(static_cast<std::uint32_t>(value), width);
}

inline void appendByte(FrameBuffer &frame, std::int32_t value)
{
    appendBigEndian(frame, value, 1);
}

// Appends the low byte of the checksum over the first `covered` bytes of the frame.
template <typename Frame> void appendChecksum(Frame &frame, int covered)
{
    appendByte(frame, FrameChecksum(frame, static_cast<std::uint16_t>(covered)));
}

// Byte `index` of a write's value bytes; positions past the end are sent as 0.
inline std::uint8_t valueByte(const QByteArray &data, std::int64_t index)
{
    return index < data.size() ? static_cast<std::uint8_t>(data.at(static_cast<int>(index))) : 0;
}

#endif
