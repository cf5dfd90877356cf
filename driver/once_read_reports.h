// SPDX-License-Identifier: MIT
#ifndef JETTER_ONCE_READ_REPORTS_H
#define JETTER_ONCE_READ_REPORTS_H

// The host's callback hears of every once-read that ends: finished, given up, purged after
// another variable's give-up, or dropped because it gives no request. The end is decided
// with listMutex held; the callback is called only after every lock is released, so that
// it may queue the next once-read, a write or a rebuild:
//
//   ComCommunication / DataCom
//     lock listMutex ... once-read ends -> report kept (tag, hostId, hostSubId, status)
//     unlock
//     each kept report, in order -> the callback registered now (none when null)
//   return
//
// The callback runs on the exchange thread before the export returns. It may call every
// export but ComCommunication and DataCom.

#include <cstdint>

#include "core/exchange_state.h"
#include "jetter/jetter_object.h"

// Callback statuses.
constexpr std::int32_t kFinishedWell = 1;
constexpr std::int32_t kGivenUp = 2;

// Keeps a report of `entry` with the settings' callbackTag as it is now. The caller holds
// listMutex.
void keepOnceReadReport(ExchangeState &state, const ComInfo &settings, const VarInfo &entry,
                        std::int32_t status);

// Calls the registered callback with every kept report, in order, and forgets them. The
// caller holds no lock. Should a callback call the exchange pair all the same, the reports
// that call keeps are left to the delivery under way, after the ones before them.
void deliverKeptReports(const Jetter &driver, ExchangeState &state);

// The same, at the cost of one compare when nothing was kept (every cyclic read and write).
inline void deliverOnceReadReports(const Jetter &driver, ExchangeState &state)
{
    if (!state.reports.empty())
        deliverKeptReports(driver, state);
}

#endif
