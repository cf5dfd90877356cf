// SPDX-License-Identifier: MIT
#include "hostcore/tags/tag_name_index.h"

#include <QHash>

namespace {
// Must be a power of two, as mask() takes the size less one for the bits of a slot number.
constexpr std::size_t kFirstSlots = 64;
} // namespace

std::uint32_t TagNameIndex::hashOf(const QString &name)
{
    return static_cast<std::uint32_t>(qHash(name));
}

void TagNameIndex::place(const Slot &slot)
{
    // Steps on from the hash's own slot, around the end, to the first empty one. The loop ends
    // only because the table is never full.
    std::size_t at = slot.hash & mask();
    while (slots_[at].position != 0)
        at = (at + 1) & mask();
    slots_[at] = slot;
}

void TagNameIndex::rehash(std::size_t slots)
{
    std::vector<Slot> old(slots, Slot{0, 0});
    old.swap(slots_);
    // The kept hashes are enough to place the entries again, without their names.
    for (const Slot &slot : old)
        if (slot.position != 0)
            place(slot);
}

void TagNameIndex::reserve(std::size_t names)
{
    // For 100 names 64 slots double to 256, the first size that holds 200.
    std::size_t slots = slots_.empty() ? kFirstSlots : slots_.size();
    while (2 * names > slots)
        slots *= 2;
    if (slots > slots_.size())
        rehash(slots);
}

void TagNameIndex::insert(const QString &name, std::size_t position)
{
    // Grows before placing: the 33rd name needs 66 slots, so 64 become 128.
    if (2 * (size_ + 1) > slots_.size())
        rehash(slots_.empty() ? kFirstSlots : 2 * slots_.size());
    place({hashOf(name), static_cast<std::uint32_t>(position + 1)});
    ++size_;
}
