// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_WORK_ONCE_READ_CALLBACK_H
#define JETTER_HOSTCORE_WORK_ONCE_READ_CALLBACK_H

// The callback the host registers with RegistCallBackFuncIntf. The driver calls it from
// DataCom, on the exchange thread, while it holds its list lock, so it must not call back
// into the driver: it only notes the report, and the loop handles the notes once DataCom
// has returned.

#include <cstdint>
#include <vector>

#include "jetter/records.h"

struct OnceReadReport {
    std::int32_t callbackTag;
    std::int32_t hostId;
    std::int32_t hostSubId;
    std::int32_t status; // kOnceReadFinishedWell or kOnceReadGivenUp
};

constexpr std::int32_t kOnceReadFinishedWell = 1;
constexpr std::int32_t kOnceReadGivenUp = 2;

void JETTER_CALL noteOnceReadReport(std::int32_t callbackTag, std::int32_t hostId,
                                    std::int32_t hostSubId, std::int32_t status);

// The reports noted since the last call, oldest first.
std::vector<OnceReadReport> takeOnceReadReports();

// The same reports, left in place (for the soak checker, which looks before the loop takes).
const std::vector<OnceReadReport> &notedOnceReadReports();

#endif
