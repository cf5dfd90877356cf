// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_WORK_PENDING_WORK_H
#define JETTER_HOSTCORE_WORK_PENDING_WORK_H

// The --write and --read-once work jetter-host and jetter-soak handed to the driver and not
// yet seen end, by the WorkId that the model of the driver's lists (work/driver_lists.h)
// hands back with each outcome: what the reports name each entry by. The lists' rules are
// the model's; this only keeps the host's words for each entry.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "hostcore/work/driver_lists.h"
#include "hostcore/work/variable_target.h"

struct OnceRead {
    VariableTarget target;
    std::int32_t station = 0;   // the station the driver gives the request
    std::int32_t hostSubId = 0; // unique among the once-reads
};

// One entry of the driver's write list: a bit element, a delimited type 3 value, or any
// other word write whole.
struct PendingWrite {
    QString text;  // the --write option, for reports
    QString label; // its target: the tag's name or TYPE:ADDRESS
    std::int32_t station = 0;
    std::int32_t dataType = 0;
    std::int32_t address = 0;
    std::int32_t count = 1;    // as the driver keeps it: word types count 16-bit halves
    std::int32_t elements = 1; // elements it writes from `address` on
};

// What a purge took from the driver's lists, oldest first.
struct DroppedWork {
    std::vector<PendingWrite> writes;
    std::vector<OnceRead> onceReads;
};

// Entries are kept by their id's distance from the oldest one still kept, in a ring that
// grows when it is full: ids are handed out one after the other and end nearly in their
// order, so that an add or a take is an index, and a steady flow of work allocates nothing.
class PendingWork {
public:
    // The id to hand the model with the entry.
    WorkId addWrite(PendingWrite write);
    WorkId addOnceRead(OnceRead read);

    // The entry, which is no longer pending; none for an id not kept here.
    std::optional<PendingWrite> takeWrite(WorkId id);
    std::optional<OnceRead> takeOnceRead(WorkId id);

    bool empty() const { return writes_ == 0 && onceReads_ == 0; }

private:
    struct Slot {
        std::optional<PendingWrite> write;
        std::optional<OnceRead> onceRead;
    };

    Slot &append();
    Slot *slotOf(WorkId id);
    void dropTakenFront();
    template <typename Entry>
    std::optional<Entry> take(WorkId id, std::optional<Entry> Slot::*field, std::size_t &kept);

    WorkId firstId_ = 1;     // the id of the ring's front
    std::vector<Slot> ring_; // its size a power of two, or empty
    std::size_t front_ = 0;  // where firstId_ stands
    std::size_t used_ = 0;   // slots from the front on, up to the newest id
    std::size_t writes_ = 0;
    std::size_t onceReads_ = 0;
};

#endif
