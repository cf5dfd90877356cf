// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_REPORT_UTC_TIME_H
#define JETTER_HOSTCORE_REPORT_UTC_TIME_H

// Times of the wall clock as the reports write them: UTC in RFC 3339 with milliseconds,
// "2026-12-30T10:49:00.123Z".

#include <QString>

#include "hostcore/tags/tag_value.h"

QString utcTimeText(WallClock::time_point time);

#endif
