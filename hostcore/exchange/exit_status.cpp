// SPDX-License-Identifier: MIT
#include "hostcore/exchange/exit_status.h"

// Reduces a run's counters to an exit status; link losses, retries or an interrupt alone still
// give 0.
int exitStatusOf(const ExchangeSummary &summary)
{
    return summary.givenUpTotal() > 0 || summary.writesNotDone > 0 ? kExitGivenUp
                                                                   : kExitNothingGivenUp;
}
