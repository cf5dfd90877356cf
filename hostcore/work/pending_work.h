// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_WORK_PENDING_WORK_H
#define JETTER_HOSTCORE_WORK_PENDING_WORK_H

// The writes and once-reads the host handed to the driver before the loop, until the driver
// has finished them. The loop counts its cycles only from when none is left, so that one
// cycle (--once) shows every tag as read after the writes went out.
//
// Writes are kept as the driver keeps them, one entry a write list entry in the list's
// order: SetRegisterData returns the list's size, so each call shows whether it added an
// entry or put its write in the place of a waiting one of the same station, type, address and
// count. A write's result carries its station, type and address; the oldest entry that
// matches is finished. Once-reads are known one by one by their hostSubId, which comes back
// in the callback.
//
// The driver does not report the writes its purge after a give-up drops: what is left here
// of the stations it purged is what was dropped.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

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
    explicit PendingWork(bool perVariableStation) : perVariableStation_(perVariableStation) {}

    // `added`: the write list grew by the call; else the write took the place of the
    // waiting entry of the same station, type, address and count (never the first, which
    // the driver may have in flight).
    void addWrite(const PendingWrite &write, bool added);
    void addOnceRead(const OnceRead &read);

    // The entry a write's result finished; none when no entry matches.
    std::optional<PendingWrite> writeFinished(std::int32_t station, std::int32_t dataType,
                                              std::int32_t address);
    std::optional<OnceRead> takeOnceRead(std::int32_t hostSubId);

    // After a give-up the driver drops the waiting writes and once-reads of that station, or
    // of every station without per-variable stations. Returns what is dropped here.
    DroppedWork dropAfterGiveUp(std::int32_t station);

    bool empty() const;

private:
    bool dropsWith(std::int32_t station, std::int32_t givenUpStation) const;

    bool perVariableStation_;
    std::vector<PendingWrite> writes_; // in the driver's list order
    std::vector<OnceRead> onceReads_;
};

#endif
