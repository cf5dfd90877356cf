// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_WORK_START_REQUESTS_H
#define JETTER_HOSTCORE_WORK_START_REQUESTS_H

// The --write and --read-once work, handed to the driver through the model of its lists
// before the loop starts (and again with --repeat-work). Each entry the driver took is kept
// in PendingWork by its WorkId, so the loop knows when the driver has finished it.
//
// Writes go through SetRegisterData in the byte forms of byte_forms.h, with hostSubId
// kWriteSubId; once-reads through AddListOnceReadVar with the settings' check code (so the
// driver reports them through the callback) and hostSubId 0, 1, 2, ... to tell them apart.
// Cyclic reads carry the hostSubId -1 that the driver's rebuild gives them.

#include <functional>
#include <vector>

#include "hostcore/driverapi/byte_forms.h"
#include "hostcore/report/host_report.h"
#include "hostcore/work/driver_lists.h"
#include "hostcore/work/pending_work.h"
#include "hostcore/work/write_request.h"

// A write list entry that is to reach the controller, as the host asked for it.
struct QueuedWrite {
    std::int32_t hostId = 0;
    std::int32_t station = 0; // the station the driver gives the request
    std::int32_t dataType = 0;
    std::int32_t address = 0;
    std::int32_t elements = 1;
};

// How a batch of work is numbered, and who hears of each entry the driver took (the soak
// checker). By default hostId is 0 and once-reads count hostSubId from 0.
struct WorkNumbering {
    std::int32_t firstHostSubId = 0;
    bool numberHostIds = false; // hostId 0, 1, 2, ... within the batch, writes and once-reads
    std::function<void(const QueuedWrite &)> writeQueued;
    std::function<void(const OnceRead &, std::int32_t hostId)> onceReadQueued;
};

void queueWrites(DriverLists &lists, const std::vector<WriteRequest> &writes, PendingWork &work,
                 HostReport &report, const WorkNumbering &numbering = {});

// The driver calls of each write, worked out once for work that is handed over again
// (--repeat-work): they depend only on the write and the settings' framing.
struct PlannedWrites {
    WireFraming framing = WireFraming::Delimited;
    std::vector<WritePlan> plans; // one a write, in their order

    // Made with these settings for this many writes.
    bool fit(const ComInfo &settings, std::size_t writes) const;
};

PlannedWrites planWrites(const ComInfo &settings, const std::vector<WriteRequest> &writes);

// The same with the plans made for `writes` (fit() with the settings now).
void queueWrites(DriverLists &lists, const std::vector<WriteRequest> &writes,
                 const PlannedWrites &planned, PendingWork &work, HostReport &report,
                 const WorkNumbering &numbering = {});

// Returns false, with `error` naming the once-read, when the driver refuses one.
bool queueOnceReads(DriverLists &lists, const std::vector<VariableTarget> &reads, PendingWork &work,
                    QString &error, const WorkNumbering &numbering = {});

#endif
