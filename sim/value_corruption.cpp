// SPDX-License-Identifier: MIT
#include "sim/value_corruption.h"

namespace {
// The value bytes of one element, by group: a bit's one byte (0 or 1), a short word's 24
// bits, a long word's 32 bits.
std::size_t valueWidth(SimValueGroup group)
{
    switch (group) {
    case SimValueGroup::Bit:
        return 1;
    case SimValueGroup::ShortWord:
        return 3;
    case SimValueGroup::LongWord:
        return 4;
    }
    return 0;
}
} // namespace

// Delimited replies: DA cmd v DB, DA 51 v23..v0 cs DB, DA 7E 01 v31..v0 cs DB.
SimValueSpan delimitedValueSpan(const SimRequest &request)
{
    if (request.isWrite)
        return {};
    const std::size_t offset = request.group == SimValueGroup::LongWord ? 3 : 2;
    const std::size_t width = valueWidth(request.group);
    return {offset, width, width, 1};
}

// Length-prefixed read replies: the length byte, then one slot an element (2 bytes for bits,
// 4 for words), the value first in it.
SimValueSpan lengthPrefixedValueSpan(const SimRequest &request, std::size_t elements)
{
    if (request.isWrite)
        return {};
    const std::size_t stride = request.group == SimValueGroup::Bit ? 2 : 4;
    return {1, valueWidth(request.group), stride, elements};
}

std::size_t corruptOneValue(std::vector<std::uint8_t> &reply, const SimValueSpan &span,
                            std::mt19937_64 &random)
{
    const std::size_t element = static_cast<std::size_t>(random() % span.count);
    std::uint8_t *value = reply.data() + span.offset + element * span.stride;
    if (span.width == 1) {
        value[0] ^= 1;
        return element;
    }
    const std::uint32_t widthMask = span.width >= 4 ? 0xFFFFFFFFu : (1u << (8 * span.width)) - 1;
    std::uint32_t mask = 0;
    while (mask == 0)
        mask = static_cast<std::uint32_t>(random()) & widthMask;
    for (std::size_t i = 0; i < span.width; ++i)
        value[i] ^= static_cast<std::uint8_t>(mask >> (8 * (span.width - 1 - i)));
    return element;
}
