// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_TAGS_TAG_NAME_INDEX_H
#define JETTER_HOSTCORE_TAGS_TAG_NAME_INDEX_H

// The tags' positions by their names, for the duplicate check of a tag file: one flat table
// of a name's hash and the tag's position, at most half full, looked up in place. A name is
// compared only where the hashes agree, and the names stay where the tags keep them, so a
// file of 200 000 tags costs per tag what one of 40 000 does: no node a name, no table of
// pointers to walk.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class TagNameIndex {
public:
    // The position of the tag named `name`; `nameAt(position)` gives the name kept there.
    template <typename NameAt>
    std::optional<std::size_t> find(const QString &name, NameAt nameAt) const
    {
        if (slots_.empty())
            return std::nullopt;
        const std::uint32_t hash = hashOf(name);
        for (std::size_t at = hash & mask(); slots_[at].position != 0; at = (at + 1) & mask()) {
            const Slot &slot = slots_[at];
            if (slot.hash == hash && nameAt(slot.position - 1) == name)
                return slot.position - 1;
        }
        return std::nullopt;
    }

    // A name not in the index yet, at `position` (below 2^32 - 1).
    void insert(const QString &name, std::size_t position);

    // Room for `names` names in all without growing.
    void reserve(std::size_t names);

    std::size_t size() const { return size_; }

private:
    struct Slot {
        std::uint32_t hash;
        std::uint32_t position; // the tag's position + 1; 0: empty
    };

    static std::uint32_t hashOf(const QString &name);
    std::size_t mask() const { return slots_.size() - 1; }
    void place(const Slot &slot);
    void rehash(std::size_t slots);

    std::vector<Slot> slots_; // a power of two of them, or none
    std::size_t size_ = 0;
};

#endif
