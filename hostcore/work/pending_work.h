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
#include <unordered_map>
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

class PendingWork {
public:
    // The id to hand the model with the entry.
    WorkId addWrite(const PendingWrite &write);
    WorkId addOnceRead(const OnceRead &read);

    // The entry, which is no longer pending; none for an id not kept here.
    std::optional<PendingWrite> takeWrite(WorkId id);
    std::optional<OnceRead> takeOnceRead(WorkId id);

    bool empty() const { return writes_.empty() && onceReads_.empty(); }

private:
    WorkId nextId_ = 1;
    std::unordered_map<WorkId, PendingWrite> writes_;
    std::unordered_map<WorkId, OnceRead> onceReads_;
};

#endif
