// SPDX-License-Identifier: MIT
#include "report/standard_report.h"

#include <cstdio>

#include <unistd.h>

#include "report/json_report.h"
#include "report/text_report.h"

std::unique_ptr<HostReport> makeStandardReport(bool json)
{
    if (json)
        return std::make_unique<JsonReport>(stdout);
    // The terminal check looks at stdout alone, so redirecting just stderr does not change the
    // third argument.
    return std::make_unique<TextReport>(stdout, stderr, isatty(fileno(stdout)) != 0);
}
