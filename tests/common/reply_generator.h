// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_REPLY_GENERATOR_H
#define JETTER_TESTS_REPLY_GENERATOR_H

// Answers a handed-out request as a controller would, from the frame bytes alone: the
// driver's own reply fields (expectedReplyLength, valueOffset, replyKind) are not read, so
// an encoder that sets them wrong meets a reply it does not expect. The value bytes hold,
// for each element the frame asks for, the value `valueAt` gives for that element's
// address, most significant byte first: one byte (the bit) for bit types, three bytes for
// types 3 to 5, four for types 6 to 8.
//
//   frame                                    reply
//   ---------------------------------------  -----------------------------------------------
//   delimited read, bit (DA 47|48|4B ...)    4 bytes, the bit at 2
//   delimited read, short word (DA 51 ...)   7 bytes, 3 value bytes at 2
//   delimited read, long word (DA 7E ...)    9 bytes, 4 value bytes at 3
//   delimited write (any other command)      4 bytes, no value
//   length-prefixed read (22 bytes, 16 ...)  count x w + 4 bytes, element j at 1 + j x w
//                                            (w = 2 for types 0 to 2, else 4)
//   length-prefixed write (longer)           1 byte
//
// Every delimited frame is shorter than 22 bytes, every length-prefixed one 22 or more. The
// element of a delimited read is the request's var.address; a length-prefixed read names
// its type, first address and count in its header (bytes 5-6, 7-10, 11-12, big-endian).

#include <QByteArray>

#include <cstdint>
#include <functional>

#include "jetter/records.h"

typedef std::function<std::int32_t(std::int32_t address)> ValueAt;

inline int valueBytesOf(std::int32_t dataType)
{
    return dataType <= 2 ? 1 : dataType <= 5 ? 3 : 4;
}

// Bytes `at`.. of the request's frame as a big-endian number of `width` bytes.
inline std::uint32_t frameNumber(const RequestFrame &request, int at, int width)
{
    std::uint32_t number = 0;
    for (int b = 0; b < width; ++b)
        number = number << 8 | static_cast<std::uint8_t>(request.frame.at(at + b));
    return number;
}

// Writes `value` into `reply` at `at`, `width` bytes, most significant first.
inline void putValue(QByteArray &reply, int at, int width, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int b = 0; b < width; ++b)
        reply[at + b] = static_cast<char>(bits >> (8 * (width - 1 - b)) & 0xFF);
}

inline QByteArray replyTo(const RequestFrame &request, const ValueAt &valueAt)
{
    constexpr int kLengthPrefixedRead = 22;
    const QByteArray &frame = request.frame;
    const int size = static_cast<int>(frame.size());
    if (size >= kLengthPrefixedRead) {
        if (size != kLengthPrefixedRead)
            return QByteArray(1, '\0');
        const auto dataType = static_cast<std::int32_t>(frameNumber(request, 5, 2));
        const auto address = static_cast<std::int32_t>(frameNumber(request, 7, 4));
        const auto count = static_cast<int>(frameNumber(request, 11, 2));
        const int slot = dataType <= 2 ? 2 : 4;
        QByteArray reply(count * slot + 4, '\0');
        if (dataType <= 8)
            for (int j = 0; j < count; ++j)
                putValue(reply, 1 + j * slot, valueBytesOf(dataType), valueAt(address + j));
        return reply;
    }
    const auto command = static_cast<std::uint8_t>(frame.at(1));
    const std::int32_t value = valueAt(request.var.address);
    QByteArray reply;
    switch (command) {
    case 0x47:
    case 0x48:
    case 0x4B:
        reply = QByteArray(4, '\0');
        putValue(reply, 2, 1, value);
        break;
    case 0x51:
        reply = QByteArray(7, '\0');
        putValue(reply, 2, 3, value);
        break;
    case 0x7E:
        reply = QByteArray(9, '\0');
        putValue(reply, 3, 4, value);
        break;
    default:
        reply = QByteArray(4, '\0');
        break;
    }
    return reply;
}

#endif
