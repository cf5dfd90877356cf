#ifndef JETTER_HOST_START_REQUESTS_H
#define JETTER_HOST_START_REQUESTS_H

// The --write and --read-once work, handed to the driver before the loop starts. Each is
// noted in PendingWork so the loop knows when the driver has finished it.
//
// Writes go through SetRegisterData in the byte forms of byte_forms.h, with hostSubId
// kWriteSubId; once-reads through AddListOnceReadVar with the settings' check code (so the
// driver reports them through the callback) and hostSubId 0, 1, 2, ... to tell them apart.
// Cyclic reads carry the hostSubId -1 that the driver's rebuild gives them.

#include <vector>

#include "driver_library.h"
#include "host_report.h"
#include "pending_work.h"
#include "write_request.h"

constexpr std::int32_t kWriteSubId = -2;

void queueWrites(const DriverApi &api, const ComInfo &settings,
                 const std::vector<WriteRequest> &writes, PendingWork &work, HostReport &report);

// Returns false, with `error` naming the once-read, when the driver refuses one.
bool queueOnceReads(const DriverApi &api, const ComInfo &settings,
                    const std::vector<VariableTarget> &reads, PendingWork &work, QString &error);

#endif
