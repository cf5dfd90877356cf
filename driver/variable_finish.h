// SPDX-License-Identifier: MIT
#ifndef JETTER_VARIABLE_FINISH_H
#define JETTER_VARIABLE_FINISH_H

// What happens to a variable's list entry once its exchange has ended: a write or once-read
// leaves its list, a cyclic read moves to the end of its list, a once-read is reported to
// the host's callback, and after a final failure pending work is purged. Every function
// here runs with listMutex held; a once-read's report is kept for delivery after it.

#include <cstdint>

#include "core/exchange_state.h"
#include "driver/list_kind.h"
#include "driver/once_read_reports.h"
#include "jetter/jetter_object.h"

// Finishes the variable in flight and copies it into resultVar. A once-read is reported
// when the matched-code check ran. A cyclic read whose list was rebuilt meanwhile is
// reported from the copy taken when it was scheduled, and the new list is not rotated.
void finishInFlight(Jetter &driver, const ComInfo &settings, ExchangeState &state,
                    bool matchedCode);

// After a final failure: removes the pending once-reads and writes of `station`, or all
// of them when the settings keep no station per variable. Each removed once-read of the
// settings' check code is reported as given up, in list order.
void purgePendingWork(Jetter &driver, const ComInfo &settings, ExchangeState &state,
                      std::int32_t station);

// Finishes a variable for which the encoder queued nothing, so that it does not hold back
// the entries behind it: a write is removed, a once-read removed and reported as given up
// (when of the settings' check code), a cyclic read moved to the end. resultVar is left
// alone.
void dropUnencodable(Jetter &driver, const ComInfo &settings, ExchangeState &state,
                     ListKind kind);

#endif
