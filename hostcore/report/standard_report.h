// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_REPORT_STANDARD_REPORT_H
#define JETTER_HOSTCORE_REPORT_STANDARD_REPORT_H

// The report a program prints on standard output: JSON lines, or text with the watch table
// redrawn in place when the output is a terminal; values in `forAll` unless their tag has a
// format of its own.

#include <memory>
#include <optional>

#include "hostcore/report/host_report.h"

std::unique_ptr<HostReport> makeStandardReport(bool json,
                                               std::optional<ValueFormat> forAll = std::nullopt);

#endif
