// SPDX-License-Identifier: MIT
#ifndef JETTER_TESTS_REPLY_GENERATOR_H
#define JETTER_TESTS_REPLY_GENERATOR_H

// Answers a handed-out request as a controller would: a reply of the expected length whose
// value bytes hold, for each element the request asks for, the value `valueAt` gives for
// that element's address. Values go most significant byte first: one byte (the bit) for
// bit types, three bytes for types 3 to 5, four for types 6 to 8. A length-prefixed read
// of several elements has them in slots of 2 (bit types) or 4 bytes (word types).

#include <QByteArray>

#include <cstdint>
#include <functional>

#include "jetter/records.h"

typedef std::function<std::int32_t(std::int32_t address)> ValueAt;

inline int valueBytesOf(std::int32_t dataType)
{
    return dataType <= 2 ? 1 : dataType <= 5 ? 3 : 4;
}

inline QByteArray replyTo(const RequestFrame &request, const ValueAt &valueAt)
{
    const std::int32_t dataType = request.var.dataType;
    const int slot = dataType <= 2 ? 2 : 4;
    const int width = valueBytesOf(dataType);
    const int length = request.expectedReplyLength >= 0 ? request.expectedReplyLength
                                                        : request.valueOffset + request.replyKind;
    QByteArray reply(length, '\0');
    const int elements = request.replyKind > 0 ? (request.replyKind + slot - 1) / slot : 0;
    for (int j = 0; j < elements; ++j) {
        const auto value = static_cast<std::uint32_t>(valueAt(request.var.address + j));
        for (int b = 0; b < width; ++b) {
            const int at = request.valueOffset + j * slot + b;
            if (at < reply.size())
                reply[at] = static_cast<char>(value >> (8 * (width - 1 - b)) & 0xFF);
        }
    }
    return reply;
}

#endif
