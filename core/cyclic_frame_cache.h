// SPDX-License-Identifier: MIT
#ifndef JETTER_CYCLIC_FRAME_CACHE_H
#define JETTER_CYCLIC_FRAME_CACHE_H

// The frame and reply shape last encoded for each one-frame entry of the cyclic read list,
// kept so that the next pass fills the entry's request from them instead of building the
// frame again. The request itself is filled afresh every time, like any encoded one: a
// parked record, the kept bytes and shape, and a copy of the entry as it is now, so nothing
// the host wrote into a request it was handed comes back.
//
// A slot is used only for the entry it was filled for, under the framing it was filled
// with, while the list is the one of that fill: the list's entries never change in place
// (a rebuild replaces them all and bumps the generation, an append changes the size, which
// starts the cache afresh), and a frame follows from its entry and the framing alone.
// Slots follow the list's rotation: slot k serves the entry k places behind the head the
// cache started from. A slot that meets another entry only costs an encode.
//
// Guarded by listMutex, like the lists. One slot an entry, held by value: no record, no
// allocation but the slot array, built when the list changes.

#include <QList>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "jetter/records.h"

struct KeptFrame {
    // The longest frame kept: a length-prefixed read is 22 bytes, a delimited one 10.
    static constexpr int kLongest = 23;

    const VarInfo *entry = nullptr; // the entry it was built for; null: empty
    std::int32_t framing = 0;
    std::int32_t expectedReplyLength = 0;
    std::int32_t valueOffset = 0;
    std::int32_t replyKind = 0;
    std::uint8_t length = 0;
    char bytes[kLongest] = {};
};

class CyclicFrameCache {
public:
    // The frame kept for `head`, the head of a list of `listSize` entries, or null when it
    // must be encoded. Inline: every cyclic exchange asks, and nearly always finds it.
    const KeptFrame *find(const VarInfo &head, int listSize, std::uint64_t generation,
                          std::int32_t framing)
    {
        if (generation != generation_ || listSize != size_)
            reset(listSize, generation);
        if (size_ == 0)
            return nullptr;
        const KeptFrame &slot = slots_[static_cast<std::size_t>(cursor_)];
        return slot.entry == &head && slot.framing == framing ? &slot : nullptr;
    }

    // After `head` was encoded into `queue`, empty before: its request, when it is the only
    // one and short enough, is kept for the head's slot.
    void keep(const VarInfo &head, const QList<RequestFrame *> &queue, std::int32_t framing);

    // The list's head moved to its end.
    void advance()
    {
        if (++cursor_ >= size_)
            cursor_ = 0;
    }

    // Every slot dropped.
    void clear();

private:
    void reset(int listSize, std::uint64_t generation);

    std::vector<KeptFrame> slots_;
    int size_ = 0; // of slots_, kept as an int for the comparisons above
    std::uint64_t generation_ = 0;
    int cursor_ = 0;
};

#endif
