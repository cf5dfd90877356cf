// SPDX-License-Identifier: MIT
#include "hostcore/report/standard_report.h"

#include <cstdio>

#include <unistd.h>

#include "hostcore/report/json_report.h"
#include "hostcore/report/text_report.h"

// JSON goes to standard output alone; text also takes standard error, and redraws in place only if
// standard output is a terminal.
std::unique_ptr<HostReport> makeStandardReport(bool json, std::optional<ValueFormat> forAll)
{
    if (json)
        return std::make_unique<JsonReport>(stdout, forAll);
    return std::make_unique<TextReport>(stdout, stderr, isatty(fileno(stdout)) != 0, forAll);
}
