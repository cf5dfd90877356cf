// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_REPORT_WATCH_TABLE_H
#define JETTER_HOSTCORE_REPORT_WATCH_TABLE_H

// The tags' current values as text: a table to redraw in place on a terminal, or one line a
// cycle when the output goes to a file or a pipe. A value that is not good carries a mark:
// "?" given up in this cycle, "~" stale (not read in this cycle); "-" is a tag never read.
//
//     cycle 3                                         cycle 3: speed=1234 lamp=1? levels=-?
//     name    type  address  value  last good read (UTC)
//     speed      6      500  1234   2026-12-30T10:49:00.123Z
//     lamp       1      101  1?     2026-12-30T10:48:59.870Z
//     ...
//
// Each value in the format asked for it (tags/value_format.h): its tag's own, else `forAll`,
// else signed decimal.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

#include "hostcore/report/host_report.h"

QStringList watchTableRows(int cycle, const std::vector<TagReading> &readings,
                           std::optional<ValueFormat> forAll);
QString watchLine(int cycle, const std::vector<TagReading> &readings,
                  std::optional<ValueFormat> forAll);

// One value as it stands, several as [a, b, c], of the data type in the format.
QString valuesText(const std::vector<std::int32_t> &values, int dataType, ValueFormat format);

// A tag's value with its quality's mark: "1234", "[1, 2]~", "-?".
QString tagValueText(const TagValue &value, int dataType, ValueFormat format);

#endif
