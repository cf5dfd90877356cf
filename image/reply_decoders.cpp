// SPDX-License-Identifier: MIT
#include "image/reply_decoders.h"

#include <QtEndian>

#include <algorithm>
#include <cstdint>

#include "image/data_types.h"
#include "image/register_image.h"

namespace {
// The received bytes of a reply: no decoder reads past them.
struct ReplyBytes {
    const char *bytes;
    std::int64_t size;

    std::uint32_t at(std::int64_t index) const { return static_cast<std::uint8_t>(bytes[index]); }
};

// Bytes an element of each group takes in the reply, and the slot it has in a
// length-prefixed reply of several elements.
constexpr int valueBytes(TypeGroup group)
{
    switch (group) {
    case TypeGroup::Bit:
        return 1;
    case TypeGroup::ShortWord:
        return 3;
    case TypeGroup::LongWord:
        return 4;
    case TypeGroup::None:
        break;
    }
    return 0;
}

constexpr int slotBytes(TypeGroup group)
{
    return group == TypeGroup::Bit ? 2 : 4;
}

// Most significant byte first, sign-extended from the top bit of the first byte. The width
// is a template argument, and the widths of the word types are read as whole big-endian
// words: this runs for every word reply.
template <int width> std::int32_t signedValue(const ReplyBytes &reply, std::int64_t offset)
{
    const char *at = reply.bytes + offset;
    std::uint32_t bits = 0;
    if constexpr (width == 4) {
        bits = qFromBigEndian<quint32>(reinterpret_cast<const uchar *>(at));
    } else if constexpr (width == 3) {
        bits = std::uint32_t{qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(at))} << 8 |
               reply.at(offset + 2);
    } else {
        for (int i = 0; i < width; ++i)
            bits = bits << 8 | reply.at(offset + i);
    }
    if constexpr (width < 4) {
        // Flipping the sign bit and taking it off again sets every bit above it when it was
        // set, without a branch.
        constexpr std::uint32_t sign = std::uint32_t{1} << (8 * width - 1);
        bits = (bits ^ sign) - sign;
    }
    return static_cast<std::int32_t>(bits);
}

// Element positions j the reply holds wholly, the first of them at `offset`.
std::int64_t heldElements(const ReplyBytes &reply, std::int64_t offset, int width, int slot,
                          std::int64_t wanted)
{
    if (offset < 0 || offset + width > reply.size)
        return 0;
    if (wanted == 1) // every delimited reply
        return 1;
    return std::min(wanted, (reply.size - offset - width) / slot + 1);
}

// Where the values of one reply lie and where they go.
struct ReplyValues {
    ReplyBytes reply;
    std::int64_t offset;   // the first value byte
    std::int64_t address;  // the element that receives the first value
    std::int64_t elements; // the elements the reply wholly holds
};

// The values of a reply to `request`, of `group`. The group is a template argument, so the
// widths are constants and no division is left to run.
template <TypeGroup group> ReplyValues replyValues(const RequestFrame &request, ReplyBytes bytes)
{
    constexpr int width = valueBytes(group);
    constexpr int slot = slotBytes(group);
    // A reply of one element carries no more value bytes than a slot; a length-prefixed
    // reply of `count` elements carries count x slot.
    const std::int64_t wanted = (std::int64_t{request.replyKind} + slot - 1) / slot;
    return {bytes, request.valueOffset, request.var.address,
            heldElements(bytes, request.valueOffset, width, slot, wanted)};
}

template <typename Image, typename Decode>
void storeElements(Image &image, const ReplyValues &values, int slot, Decode decode)
{
    const std::int64_t size = static_cast<std::int64_t>(sizeof image / sizeof image[0]);
    for (std::int64_t j = 0; j < values.elements; ++j) {
        const std::int64_t element = values.address + j;
        if (element >= 0 && element < size)
            image[element] = decode(values.offset + slot * j);
    }
}

void DecodeBitReply(BitImage &image, const ReplyValues &values)
{
    storeElements(image, values, slotBytes(TypeGroup::Bit), [&](std::int64_t at) {
        return static_cast<std::uint8_t>(values.reply.at(at) & 1);
    });
}

void DecodeShortWordReply(WordImage &image, const ReplyValues &values)
{
    storeElements(image, values, slotBytes(TypeGroup::ShortWord), [&](std::int64_t at) {
        return signedValue<valueBytes(TypeGroup::ShortWord)>(values.reply, at);
    });
}

void DecodeLongWordReply(WordImage &image, const ReplyValues &values)
{
    storeElements(image, values, slotBytes(TypeGroup::LongWord), [&](std::int64_t at) {
        return signedValue<valueBytes(TypeGroup::LongWord)>(values.reply, at);
    });
}
} // namespace

void DecodeReply(Jetter &driver, const RequestFrame &request, const QByteArray &reply, int length)
{
    const std::int32_t dataType = request.var.dataType;
    const TypeGroup group = typeGroup(dataType);
    if (group == TypeGroup::None || request.replyKind <= 0)
        return;
    const ReplyBytes bytes{reply.constData(), std::min<std::int64_t>(length, reply.size())};
    switch (group) {
    case TypeGroup::Bit:
        DecodeBitReply(driver.bitImage[dataType], replyValues<TypeGroup::Bit>(request, bytes));
        break;
    case TypeGroup::ShortWord:
        DecodeShortWordReply(driver.wordImage[dataType - kFirstWordType],
                             replyValues<TypeGroup::ShortWord>(request, bytes));
        break;
    case TypeGroup::LongWord:
        DecodeLongWordReply(driver.wordImage[dataType - kFirstWordType],
                            replyValues<TypeGroup::LongWord>(request, bytes));
        break;
    case TypeGroup::None:
        break;
    }
}
