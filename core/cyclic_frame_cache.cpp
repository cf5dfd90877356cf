// SPDX-License-Identifier: MIT
#include "core/cyclic_frame_cache.h"

#include <QtAlgorithms>

namespace {
// The most requests a slot keeps: a variable of more frames is encoded at every schedule,
// so that a list of long variables does not hold thousands of requests per entry.
constexpr int kLongestCached = 16;

} // namespace

CyclicFrameCache::~CyclicFrameCache()
{
    clear();
}

void CyclicFrameCache::endLending()
{
    if (lentSlot_ < 0)
        return;
    Slot &slot = slots_[static_cast<std::size_t>(lentSlot_)];
    if (slot.requests.size() != slot.frames)
        emptySlot(slot);
    lentSlot_ = -1;
}

QList<RequestFrame *> *CyclicFrameCache::lendAfterChange(const VarInfo &head, int listSize,
                                                         std::uint64_t generation,
                                                         std::int32_t framing)
{
    endLending();
    if (generation != generation_ || static_cast<std::size_t>(listSize) != slots_.size())
        reset(listSize, generation);
    if (slots_.empty())
        return nullptr;
    Slot &slot = slots_[static_cast<std::size_t>(cursor_)];
    if (isCachedFor(slot, head, framing)) {
        lentSlot_ = cursor_;
        return &slot.requests;
    }
    emptySlot(slot);
    slot.entry = &head;
    slot.framing = framing;
    return nullptr;
}

void CyclicFrameCache::fillFromEncode(const VarInfo &head, const QList<RequestFrame *> &queue)
{
    if (slots_.empty())
        return;
    Slot &slot = slots_[static_cast<std::size_t>(cursor_)];
    const int frames = queue.size();
    if (slot.entry != &head || !slot.requests.isEmpty() || frames <= 0 || frames > kLongestCached) {
        slot.entry = nullptr;
        return;
    }
    slot.built.clear();
    for (const RequestFrame *request : queue) {
        slot.built.push_back({request->frame,
                              {request->frameLength, request->expectedReplyLength,
                               request->valueOffset, request->replyKind},
                              request->var.address});
    }
    slot.frames = frames;
    lentSlot_ = cursor_;
}

void CyclicFrameCache::dropLent()
{
    if (lentSlot_ >= 0)
        emptySlot(slots_[static_cast<std::size_t>(lentSlot_)]);
    lentSlot_ = -1;
}

void CyclicFrameCache::clear()
{
    for (Slot &slot : slots_)
        emptySlot(slot);
    slots_.clear();
    generation_ = 0;
    cursor_ = 0;
    lentSlot_ = -1;
}

void CyclicFrameCache::reset(int listSize, std::uint64_t generation)
{
    clear();
    slots_.resize(static_cast<std::size_t>(listSize > 0 ? listSize : 0));
    generation_ = generation;
}

void CyclicFrameCache::emptySlot(Slot &slot)
{
    qDeleteAll(slot.requests);
    slot.requests.clear();
    slot.built.clear();
    slot.entry = nullptr;
    slot.frames = 0;
}
