// SPDX-License-Identifier: MIT
#include "hostcore/work/once_read_callback.h"

#include <utility>

namespace {
// Touched only on the exchange thread: by the callback inside DataCom and by the loop after.
std::vector<OnceReadReport> &notedReports()
{
    static std::vector<OnceReadReport> reports;
    return reports;
}
} // namespace

void JETTER_CALL noteOnceReadReport(std::int32_t callbackTag, std::int32_t hostId,
                                    std::int32_t hostSubId, std::int32_t status)
{
    notedReports().push_back({callbackTag, hostId, hostSubId, status});
}

std::vector<OnceReadReport> takeOnceReadReports()
{
    return std::exchange(notedReports(), {});
}

const std::vector<OnceReadReport> &notedOnceReadReports()
{
    return notedReports();
}
