#ifndef JETTER_FRAME_BYTES_H
#define JETTER_FRAME_BYTES_H

// Building blocks of request frames. Multi-byte fields go most significant byte first; a
// field narrower than its source carries the source's low bits.

#include <QByteArray>

#include <cstdint>
#include <cstring>

#include "protocol/frame_checksum.h"

// A request frame being built: each byte is stored in place, and the QByteArray the queue
// keeps is made once, in one allocation, when the frame is done. Every frame fits: the
// longest, a length-prefixed write, is 255 bytes, as its length byte allows.
class FrameBuffer {
public:
    static constexpr int kCapacity = 255;

    void append(char byte)
    {
        if (size_ < kCapacity)
            bytes_[size_++] = byte;
    }
    void append(const char *bytes, int count)
    {
        for (int i = 0; i < count; ++i)
            append(bytes[i]);
    }
    void append(const QByteArray &bytes) { append(bytes.constData(), bytes.size()); }

    int size() const { return size_; }
    char &operator[](int index) { return bytes_[index]; }
    QByteArray toByteArray() const { return QByteArray(bytes_, size_); }

    // Makes `target` hold the frame, in the buffer it has when that is its own and large
    // enough.
    void copyInto(QByteArray &target) const
    {
        target.resize(size_);
        std::memcpy(target.data(), bytes_, static_cast<std::size_t>(size_));
    }

    // The sum of the first `length` bytes, as FrameChecksum computes it.
    std::int32_t checksum(int length) const
    {
        const int covered = length < size_ ? length : size_;
        std::int32_t sum = 0;
        for (int i = 0; i < covered; ++i)
            sum += static_cast<std::uint8_t>(bytes_[i]);
        return sum;
    }

private:
    char bytes_[kCapacity];
    int size_ = 0;
};

inline std::int32_t FrameChecksum(const FrameBuffer &frame, std::uint16_t length)
{
    return frame.checksum(length);
}

// Appends the low `width` bytes of `value`, most significant first.
template <typename Frame> void appendBigEndian(Frame &frame, std::int32_t value, int width)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        frame.append(static_cast<char>(bits >> shift & 0xFF));
}

template <typename Frame> void appendByte(Frame &frame, std::int32_t value)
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
