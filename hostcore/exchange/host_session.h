// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_HOST_SESSION_H
#define JETTER_HOSTCORE_EXCHANGE_HOST_SESSION_H

// One run from the loaded driver to the reported summary, as every host program makes it:
// the settings, the callback and the tags handed to the driver, the writes and once-reads
// queued, the exchange loop run over the link to its end, and each step reported.

#include <QString>

#include <functional>
#include <vector>

#include "hostcore/driverapi/driver_library.h"
#include "hostcore/driverapi/driver_setup.h"
#include "hostcore/exchange/exchange_loop.h"
#include "hostcore/exchange/exchange_summary.h"
#include "hostcore/links/link.h"
#include "hostcore/report/frame_trace.h"
#include "hostcore/report/host_report.h"
#include "hostcore/work/host_tag.h"
#include "hostcore/work/start_requests.h"
#include "hostcore/work/variable_target.h"
#include "hostcore/work/write_request.h"

// What the run is to do.
struct HostWork {
    std::vector<HostTag> tags;             // polled over and over
    std::vector<WriteRequest> writes;      // once at the start
    std::vector<VariableTarget> onceReads; // once at the start
};

struct SessionSettings {
    DriverSettings driver;
    LoopSettings loop;       // its observers are the program's own; a work repeater joins them
    int repeatWorkEvery = 0; // cycles between batches of the writes and once-reads; 0: once
    WorkNumbering numbering; // how the work is numbered, and who hears of it
    // Sees the summary before it is reported, so that a checker can add its figures.
    std::function<void(ExchangeSummary &)> beforeSummary;
};

// The parts a run uses; none is owned.
struct SessionParts {
    const DriverLibrary &driver;
    Link &link;
    FrameTrace *trace; // null: no trace
    HostReport &report;
};

// Runs to the end and reports the summary; false, with `error` and before any exchange,
// when the driver refused a once-read.
bool runSession(const SessionParts &parts, const HostWork &work, const SessionSettings &settings,
                ExchangeSummary &summary, QString &error);

#endif
