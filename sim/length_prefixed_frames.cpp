// SPDX-License-Identifier: MIT
#include "sim/length_prefixed_frames.h"

#include "sim/sim_checksum.h"

namespace {
// Request (offsets in bytes; multi-byte fields most significant byte first):
// | offset | width | content                                                 |
// |--------|-------|---------------------------------------------------------|
// | 0      | 1     | total length 22 + D, checksum included                  |
// | 1      | 1     | host id (not used)                                      |
// | 2      | 1     | frame code (not used)                                   |
// | 3      | 1     | check code (not used)                                   |
// | 4      | 1     | station                                                 |
// | 5      | 2     | data type, 0 to 8                                       |
// | 7      | 4     | address of the first element                            |
// | 11     | 2     | count: elements a read asks for (not used by writes)    |
// | 13     | 4     | param1 (not used)                                       |
// | 17     | 4     | param2 (not used)                                       |
// | 21     | D     | write data; D = 0 makes the frame a read                |
// | 21 + D | 1     | checksum of bytes 0 to 20 + D                           |
//
// Write data: bit types one byte per element (1 sets it, any other value clears it), word
// types four bytes per value, least significant first; word data whose length is not a
// multiple of four is malformed. A frame of 256 bytes or more cannot be cut: its length byte
// has wrapped.
//
// Reply to a read of count elements, n = count * w + 4 bytes (w: the slot width below):
// | offset    | width | content                                   |
// |-----------|-------|-------------------------------------------|
// | 0         | 1     | n, low 8 bits                             |
// | 1 + j * w | w     | element j, in the slot layout of its type |
// | n - 3     | 1     | station                                   |
// | n - 2     | 1     | data type, low 8 bits                     |
// | n - 1     | 1     | checksum of bytes 0 to n - 2              |
//
// Reply to a write: the single byte 06.

constexpr std::size_t kHeaderLength = 21; // length byte and header, before the data
constexpr std::size_t kReadLength = kHeaderLength + 1;
constexpr std::uint8_t kWriteAcknowledge = 0x06;

// Value slots of a read reply and value widths of the write data, by data type.
struct DataType {
    SimValueGroup group;
    std::size_t slotWidth;    // bytes of an element in a read reply
    std::size_t writtenWidth; // bytes of a value in the write data
};

// | group     | slot layout             | written value      |
// |-----------|-------------------------|--------------------|
// | Bit       | 0 or 1, 00              | 1 byte             |
// | ShortWord | v23..v0 (MSB first), 00 | 4 bytes, LSB first |
// | LongWord  | v31..v0 (MSB first)     | 4 bytes, LSB first |
// clang-format off
constexpr DataType kDataTypes[] = {
    {SimValueGroup::Bit,       2, 1}, // 0
    {SimValueGroup::Bit,       2, 1}, // 1
    {SimValueGroup::Bit,       2, 1}, // 2
    {SimValueGroup::ShortWord, 4, 4}, // 3
    {SimValueGroup::ShortWord, 4, 4}, // 4
    {SimValueGroup::ShortWord, 4, 4}, // 5
    {SimValueGroup::LongWord,  4, 4}, // 6
    {SimValueGroup::LongWord,  4, 4}, // 7
    {SimValueGroup::LongWord,  4, 4}, // 8
};
// clang-format on
constexpr std::size_t kDataTypeCount = sizeof kDataTypes / sizeof kDataTypes[0];

std::uint32_t readBigEndian(const std::uint8_t *bytes, std::size_t width)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value = value << 8 | bytes[i];
    return value;
}

std::int32_t readLittleEndian32(const std::uint8_t *bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
        value = value << 8 | bytes[i];
    return static_cast<std::int32_t>(value);
}

std::vector<std::int32_t> writtenValues(const DataType &type, const std::uint8_t *data,
                                        std::size_t size)
{
    std::vector<std::int32_t> values;
    for (std::size_t i = 0; i < size; i += type.writtenWidth)
        values.push_back(type.writtenWidth == 1 ? (data[i] == 1 ? 1 : 0)
                                                : readLittleEndian32(data + i));
    return values;
}

void appendSlot(std::vector<std::uint8_t> &out, SimValueGroup group, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    switch (group) {
    case SimValueGroup::Bit:
        out.push_back(value != 0 ? 1 : 0);
        out.push_back(0);
        break;
    case SimValueGroup::ShortWord:
        for (int shift = 16; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(bits >> shift));
        out.push_back(0);
        break;
    case SimValueGroup::LongWord:
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(bits >> shift));
        break;
    }
}
} // namespace

bool readLengthPrefixedHeader(const std::uint8_t *bytes, std::size_t size,
                              SimLengthPrefixedHeader &header)
{
    if (size < kHeaderLength)
        return false;
    header.length = bytes[0];
    header.hostId = bytes[1];
    header.frameCode = bytes[2];
    header.checkCode = bytes[3];
    header.station = bytes[4];
    header.dataType = static_cast<std::uint16_t>(readBigEndian(bytes + 5, 2));
    header.address = readBigEndian(bytes + 7, 4);
    header.count = static_cast<std::uint16_t>(readBigEndian(bytes + 11, 2));
    header.param1 = readBigEndian(bytes + 13, 4);
    header.param2 = readBigEndian(bytes + 17, 4);
    return true;
}

SimCut cutLengthPrefixedFrame(const std::uint8_t *bytes, std::size_t size, SimRequest &request)
{
    if (size == 0)
        return {SimCutResult::NeedMore, 0};
    const std::size_t length = bytes[0];
    if (length < kReadLength)
        return {SimCutResult::Malformed, 0};
    if (size < length)
        return {SimCutResult::NeedMore, 0};
    SimLengthPrefixedHeader header;
    readLengthPrefixedHeader(bytes, size, header);
    const std::size_t dataType = header.dataType;
    if (bytes[length - 1] != simChecksum(bytes, length - 1) || dataType >= kDataTypeCount)
        return {SimCutResult::Malformed, 0};
    const DataType &type = kDataTypes[dataType];
    const std::size_t dataSize = length - kReadLength;
    if (dataSize % type.writtenWidth != 0)
        return {SimCutResult::Malformed, 0};

    request = SimRequest{};
    request.isWrite = dataSize > 0;
    request.station = header.station;
    request.space = static_cast<int>(dataType);
    request.group = type.group;
    request.address = header.address;
    request.count = header.count;
    request.values = writtenValues(type, bytes + kHeaderLength, dataSize);
    return {SimCutResult::Request, length};
}

std::vector<std::uint8_t> buildLengthPrefixedReply(const SimRequest &request,
                                                   const std::vector<std::int32_t> &values)
{
    if (request.isWrite)
        return {kWriteAcknowledge};
    const DataType &type = kDataTypes[static_cast<std::size_t>(request.space)];
    const std::size_t length = values.size() * type.slotWidth + 4;
    std::vector<std::uint8_t> out;
    out.reserve(length);
    out.push_back(static_cast<std::uint8_t>(length & 0xFFu));
    for (std::int32_t value : values)
        appendSlot(out, type.group, value);
    out.push_back(static_cast<std::uint8_t>(request.station));
    out.push_back(static_cast<std::uint8_t>(request.space));
    out.push_back(simChecksum(out.data(), out.size()));
    return out;
}
