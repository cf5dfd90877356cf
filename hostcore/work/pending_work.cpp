// SPDX-License-Identifier: MIT
#include "hostcore/work/pending_work.h"

#include <utility>

namespace {
constexpr std::size_t kFirstRing = 64;
} // namespace

PendingWork::Slot &PendingWork::append()
{
    if (used_ == ring_.size()) {
        // Full: the slots move, in their order, to the front of a ring twice the size.
        std::vector<Slot> larger(ring_.empty() ? kFirstRing : 2 * ring_.size());
        for (std::size_t i = 0; i < used_; ++i)
            larger[i] = std::move(ring_[(front_ + i) & (ring_.size() - 1)]);
        ring_ = std::move(larger);
        front_ = 0;
    }
    return ring_[(front_ + used_++) & (ring_.size() - 1)];
}

PendingWork::Slot *PendingWork::slotOf(WorkId id)
{
    if (id < firstId_ || id - firstId_ >= used_)
        return nullptr;
    return &ring_[(front_ + static_cast<std::size_t>(id - firstId_)) & (ring_.size() - 1)];
}

void PendingWork::dropTakenFront()
{
    while (used_ > 0 && !ring_[front_].write && !ring_[front_].onceRead) {
        front_ = (front_ + 1) & (ring_.size() - 1);
        --used_;
        ++firstId_;
    }
}

WorkId PendingWork::addWrite(PendingWrite write)
{
    append().write = std::move(write);
    ++writes_;
    return firstId_ + used_ - 1;
}

WorkId PendingWork::addOnceRead(OnceRead read)
{
    append().onceRead = std::move(read);
    ++onceReads_;
    return firstId_ + used_ - 1;
}

template <typename Entry>
std::optional<Entry> PendingWork::take(WorkId id, std::optional<Entry> Slot::*field,
                                       std::size_t &kept)
{
    Slot *const slot = slotOf(id);
    if (slot == nullptr || !(slot->*field))
        return std::nullopt;
    std::optional<Entry> entry = std::move(slot->*field);
    (slot->*field).reset();
    --kept;
    dropTakenFront();
    return entry;
}

std::optional<PendingWrite> PendingWork::takeWrite(WorkId id)
{
    return take(id, &Slot::write, writes_);
}

std::optional<OnceRead> PendingWork::takeOnceRead(WorkId id)
{
    return take(id, &Slot::onceRead, onceReads_);
}
