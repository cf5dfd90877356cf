// SPDX-License-Identifier: MIT
#include "hostcore/driverapi/frame_lengths.h"

#include <algorithm>

#include "hostcore/driverapi/data_types.h"

namespace {
// The length-prefixed header: the length byte, 20 header bytes and the checksum.
constexpr int kLengthPrefixedRead = 22;
constexpr int kLongestLengthPrefixedFrame = 255;

// Delimited frames of each type group, one an element; every write is answered by 4 bytes.
struct DelimitedFrames {
    FrameLengths read;
    int writeRequest;
};
constexpr int kDelimitedWriteReply = 4;
constexpr DelimitedFrames kDelimited[] = {
    {{6, 4}, 6},   // TypeGroup::Bit
    {{7, 7}, 10},  // TypeGroup::ShortWord
    {{10, 9}, 15}, // TypeGroup::LongWord
};

const DelimitedFrames &delimitedFrames(int dataType)
{
    return kDelimited[static_cast<int>(typeGroupOf(dataType))];
}

// Bytes of an element: in a length-prefixed read reply, and in the write data.
int replySlot(int dataType)
{
    return isBitType(dataType) ? 2 : 4;
}

int writtenWidth(int dataType)
{
    return isBitType(dataType) ? 1 : 4;
}

FrameLengths readFrames(WireFraming framing, int dataType, int count)
{
    if (framing == WireFraming::Delimited)
        return delimitedFrames(dataType).read;
    return {kLengthPrefixedRead, count * replySlot(dataType) + 4};
}

FrameLengths writeFrames(WireFraming framing, int dataType, int count)
{
    if (framing == WireFraming::Delimited) {
        if (dataType == 0 || dataType == 8)
            return {};
        return {delimitedFrames(dataType).writeRequest, kDelimitedWriteReply};
    }
    const int request = kLengthPrefixedRead + count * writtenWidth(dataType);
    return request <= kLongestLengthPrefixedFrame ? FrameLengths{request, 1} : FrameLengths();
}

void widen(FrameLengths &longest, const FrameLengths &frames)
{
    longest.request = std::max(longest.request, frames.request);
    longest.reply = std::max(longest.reply, frames.reply);
}
} // namespace

FrameLengths longestFrames(WireFraming framing, const std::vector<HostTag> &tags,
                           const std::vector<WriteRequest> &writes,
                           const std::vector<VariableTarget> &onceReads)
{
    FrameLengths longest;
    for (const HostTag &tag : tags)
        widen(longest, readFrames(framing, tag.dataType, tag.count));
    for (const VariableTarget &read : onceReads)
        widen(longest, readFrames(framing, read.dataType, read.count));
    for (const WriteRequest &write : writes)
        widen(longest,
              writeFrames(framing, write.target.dataType, static_cast<int>(write.values.size())));
    return longest;
}
