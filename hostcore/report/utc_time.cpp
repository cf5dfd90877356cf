// SPDX-License-Identifier: MIT
#include "hostcore/report/utc_time.h"

#include <cstdio>
#include <ctime>

QString utcTimeText(WallClock::time_point time)
{
    using std::chrono::milliseconds;
    // Whole seconds and milliseconds, rounded down also before 1970.
    const auto sinceEpoch = std::chrono::floor<milliseconds>(time.time_since_epoch());
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto millis = static_cast<int>((sinceEpoch - seconds).count());
    const std::time_t whole = static_cast<std::time_t>(seconds.count());
    std::tm parts{};
    gmtime_r(&whole, &parts);
    char text[96]; // room for any int in every field
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  millis);
    return QString::fromLatin1(text);
}
