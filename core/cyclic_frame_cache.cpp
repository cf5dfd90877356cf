// SPDX-License-Identifier: MIT
#include "core/cyclic_frame_cache.h"

#include <cstring>

// Fills and resets the slots that find() reads. keep() writes to the slot at the cursor, so it
// relies on find() having sized the slots for the current list and must run before advance() moves
// on.
void CyclicFrameCache::keep(const VarInfo &head, const QList<RequestFrame *> &queue,
                            std::int32_t framing)
{
    if (size_ == 0)
        return;
    KeptFrame &slot = slots_[static_cast<std::size_t>(cursor_)];
    // Emptied first and set again last, so an early return leaves a slot that find() cannot match.
    slot.entry = nullptr;
    if (queue.size() != 1)
        return;
    const RequestFrame &request = *queue.first();
    const int length = request.frame.size();
    if (length > KeptFrame::kLongest || length != request.frameLength)
        return;
    std::memcpy(slot.bytes, request.frame.constData(), static_cast<std::size_t>(length));
    slot.length = static_cast<std::uint8_t>(length);
    slot.expectedReplyLength = request.expectedReplyLength;
    slot.valueOffset = request.valueOffset;
    slot.replyKind = request.replyKind;
    slot.framing = framing;
    slot.entry = &head;
}

void CyclicFrameCache::clear()
{
    // Swapping with a temporary releases the storage, which the vector's own clear() would keep.
    std::vector<KeptFrame>().swap(slots_);
    size_ = 0;
    generation_ = 0;
    cursor_ = 0;
}

void CyclicFrameCache::reset(int listSize, std::uint64_t generation)
{
    size_ = listSize > 0 ? listSize : 0;
    std::vector<KeptFrame>(static_cast<std::size_t>(size_)).swap(slots_);
    generation_ = generation;
    cursor_ = 0;
}
