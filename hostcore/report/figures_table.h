// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_REPORT_FIGURES_TABLE_H
#define JETTER_HOSTCORE_REPORT_FIGURES_TABLE_H

// The summary's table of figures a tag, then one row for all writes and one for all
// once-reads when there were any; the rows add up to the run's frames, retries and give-ups.
// Round trips are in milliseconds; the value is the tag's at the end of the run, with its
// quality's mark, in the format asked for it (its own, else `forAll`, else signed decimal).
//
//     tag         frames  retries  given up  min ms  median ms  p99 ms  max ms  value
//     counter          5        0         0   0.012      0.015   0.020   0.020  51
//     lamp             6        3  1 (41: 1)  0.011     50.000  50.000  50.000  0?
//     (writes)         1        0         0   0.014      0.014   0.014   0.014

#include <QStringList>

#include "hostcore/exchange/exchange_summary.h"

QStringList figuresTableRows(const ExchangeSummary &summary, std::optional<ValueFormat> forAll);

#endif
