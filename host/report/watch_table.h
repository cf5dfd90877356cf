#ifndef JETTER_HOST_REPORT_WATCH_TABLE_H
#define JETTER_HOST_REPORT_WATCH_TABLE_H

// The tags' current values as text: a table to redraw in place on a terminal, or one line a
// cycle when the output goes to a file or a pipe.
//
//     cycle 3                            cycle 3: speed=1234 lamp=1 levels=[1, 2, 3]
//     name    type  address  value
//     speed      6      500  1234
//     ...

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "report/host_report.h"

QStringList watchTableRows(int cycle, const std::vector<TagReading> &readings);
QString watchLine(int cycle, const std::vector<TagReading> &readings);

// One value as it stands, several as [a, b, c].
QString valuesText(const std::vector<std::int32_t> &values);

#endif
