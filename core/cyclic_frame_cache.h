// SPDX-License-Identifier: MIT
#ifndef JETTER_CYCLIC_FRAME_CACHE_H
#define JETTER_CYCLIC_FRAME_CACHE_H

// The requests last built for each entry of the cyclic read list, kept so that the next
// pass queues them again instead of encoding the entry anew. A slot is filled by the
// requests of an encode as they are served: the encode queues them as usual, and each one
// retired after its good reply goes back to the slot of the entry it was built for. A
// later schedule of the same entry takes the slot's requests whole when the entry, every
// field of it, the list's generation and the wire variant are what they were at that
// encode; anything else encodes again. Writes and once-reads are never cached. What the
// host may have written into a request it was handed (its bytes, its reply shape, its
// variable) is told from a copy of each request as it was built, and makes it encode again;
// the reserved words are set to 0 again at each lending.
//
// Slots follow the list's rotation: slot k serves the entry k places behind the head the
// cache started from, and the cursor moves on with each rotation of the list. A mismatch
// (an entry appended, a list of another size) only costs an encode, never a wrong request:
// a slot is used only for the entry it was filled for.
//
// Guarded by listMutex, like the lists. Owns the requests in its slots; the ones lent to
// the request queue belong to the queue until they come back.

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "jetter/records.h"

class CyclicFrameCache {
public:
    CyclicFrameCache() = default;
    ~CyclicFrameCache();
    CyclicFrameCache(const CyclicFrameCache &) = delete;
    CyclicFrameCache &operator=(const CyclicFrameCache &) = delete;

    // The requests cached for `head`, the head of a list of `listSize` entries, lent from
    // now on (they come back through takeBack); null when the entry must be encoded.
    // Either way the lending of the previous variable ends.
    // Inline: every cyclic exchange asks, and nearly always finds them.
    QList<RequestFrame *> *lend(const VarInfo &head, int listSize, std::uint64_t generation,
                                std::int32_t framing)
    {
        if (lentSlot_ < 0 && generation == generation_ &&
            static_cast<std::size_t>(listSize) == slots_.size() && listSize > 0) {
            Slot &slot = slots_[static_cast<std::size_t>(cursor_)];
            if (isCachedFor(slot, head, framing)) {
                lentSlot_ = cursor_;
                return &slot.requests;
            }
        }
        return lendAfterChange(head, listSize, generation, framing);
    }

    // After `head` was encoded into the requests of `queue`, all of it: they fill its slot
    // as they come back.
    void fillFromEncode(const VarInfo &head, const QList<RequestFrame *> &queue);

    // The served head of `queue`, a request of the variable lent or being filled: moved to
    // its slot when the list is still the one it was built for. Returns false when the
    // request is not the cache's to take (the caller retires it as usual).
    bool takeBack(QList<RequestFrame *> &queue, std::uint64_t generation)
    {
        if (lentSlot_ < 0 || queue.isEmpty())
            return false;
        if (generation != generation_) {
            // The list was rebuilt while the variable was in flight: its entry is gone.
            lentSlot_ = -1;
            return false;
        }
        Slot &slot = slots_[static_cast<std::size_t>(lentSlot_)];
        if (queue.size() == 1 && slot.requests.isEmpty())
            queue.swap(slot.requests);
        else
            slot.requests.append(queue.takeFirst());
        if (slot.requests.size() >= slot.frames)
            lentSlot_ = -1;
        return true;
    }

    // Ends the lending of the variable served last: a slot not filled whole is emptied.
    void endLending();

    // The variable in flight was given up and its requests destroyed with the queue.
    void dropLent();

    // The list's head moved to its end.
    void advance()
    {
        if (++cursor_ >= static_cast<int>(slots_.size()))
            cursor_ = 0;
    }

    // Every slot emptied; the requests lent stay with the queue.
    void clear();

private:
    // A request as it was built: its bytes, shared with the request until someone writes
    // into them, its reply shape (frameLength to replyKind) and its variable's address.
    struct Built {
        QByteArray frame;
        std::int32_t shape[4];
        std::int32_t address;
    };
    struct Slot {
        const VarInfo *entry = nullptr; // the entry the requests were built for
        std::int32_t framing = 0;
        int frames = 0; // requests the slot holds when complete
        QList<RequestFrame *> requests;
        std::vector<Built> built; // one a request, in queue order
    };

    template <typename Shared> static bool sameValue(const Shared &a, const Shared &b)
    {
        return a.isSharedWith(b) || a == b;
    }
    // Every field of `var` equal to those of `entry` but its address, which is `address`.
    static bool sameVarAt(const VarInfo &var, const VarInfo &entry, std::int32_t address)
    {
        constexpr std::size_t kFirstInts = offsetof(VarInfo, name);
        constexpr std::size_t kAfterAddress = offsetof(VarInfo, data) - offsetof(VarInfo, station);
        return var.address == address && var.dataType == entry.dataType &&
               std::memcmp(&var, &entry, kFirstInts) == 0 &&
               std::memcmp(&var.station, &entry.station, kAfterAddress) == 0 &&
               sameValue(var.name, entry.name) && sameValue(var.addressText, entry.addressText) &&
               sameValue(var.data, entry.data);
    }
    // The request as it was built for `entry`; its reserved words set to 0 again.
    static bool intact(RequestFrame &request, const Built &built, const VarInfo &entry)
    {
        request.reserved1 = 0;
        request.reserved2 = 0;
        request.reserved3 = 0;
        return request.frame.isSharedWith(built.frame) &&
               std::memcmp(&request.frameLength, built.shape, sizeof built.shape) == 0 &&
               sameVarAt(request.var, entry, built.address);
    }
    static bool isCachedFor(const Slot &slot, const VarInfo &head, std::int32_t framing)
    {
        if (slot.entry != &head || slot.framing != framing || slot.frames <= 0 ||
            slot.requests.size() != slot.frames)
            return false;
        for (int k = 0; k < slot.frames; ++k) {
            if (!intact(*slot.requests.at(k), slot.built[static_cast<std::size_t>(k)], head))
                return false;
        }
        return true;
    }

    QList<RequestFrame *> *lendAfterChange(const VarInfo &head, int listSize,
                                           std::uint64_t generation, std::int32_t framing);
    void reset(int listSize, std::uint64_t generation);
    void emptySlot(Slot &slot);

    std::vector<Slot> slots_;
    std::uint64_t generation_ = 0;
    int cursor_ = 0;
    // The slot whose requests are in the queue (lent or being filled), or -1.
    int lentSlot_ = -1;
};

#endif
