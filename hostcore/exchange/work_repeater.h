// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_WORK_REPEATER_H
#define JETTER_HOSTCORE_EXCHANGE_WORK_REPEATER_H

// --repeat-work N: hands the --write and --read-once work to the driver again every N cycle
// ends, as soon as the driver has finished the last batch, so that a long run keeps its
// write and once-read lists, the request queue and the purge after a give-up busy. Each
// batch numbers its once-reads on from the last one, so no hostSubId is in use twice.

#include <vector>

#include "hostcore/exchange/exchange_observer.h"
#include "hostcore/report/host_report.h"
#include "hostcore/work/pending_work.h"
#include "hostcore/work/start_requests.h"

class WorkRepeater : public ExchangeObserver {
public:
    WorkRepeater(DriverLists &lists, const std::vector<WriteRequest> &writes,
                 const std::vector<VariableTarget> &onceReads, PendingWork &work,
                 HostReport &report, const WorkNumbering &numbering, int everyCycles);

    void cycleEnded() override;

    int batches() const { return batches_; } // handed over again so far

private:
    DriverLists &lists_;
    const std::vector<WriteRequest> &writes_;
    const std::vector<VariableTarget> &onceReads_;
    PendingWork &work_;
    HostReport &report_;
    WorkNumbering numbering_;
    PlannedWrites planned_; // the writes' driver calls, made again when the framing changes
    int everyCycles_;
    int cyclesSince_ = 0;
    int batches_ = 0;
};

#endif
