// SPDX-License-Identifier: MIT
#include "hostcore/tags/quality_table.h"

#include <iterator>

// clang-format off
const QualityEntry kQualityTable[5] = {
//   quality                  word          Modbus value  text  page         Sparkplug  code  meaning
    {ValueQuality::Good,      "good",       true,         "",   "good",      "GOOD",    192,  "good"},
    {ValueQuality::Uncertain, "uncertain",  false,        "*",  "uncertain", "STALE",   500,  "read while the line was in doubt"},
    {ValueQuality::Stale,     "stale",      false,        "~",  "stale",     "STALE",   500,  "not read since: too old, station silent or link down"},
    {ValueQuality::GivenUp,   "given-up",   false,        "?",  "failed",    "BAD",     0,    "given up"},
    {ValueQuality::NeverRead, "never-read", false,        "",   "not read",  "BAD",     0,    "never read"},
};
// clang-format on

const QualityEntry &qualityEntry(ValueQuality quality)
{
    // The enum value is the row number, so the rows must keep the enum's order: Stale is 2 and
    // finds the third row.
    const auto index = static_cast<std::size_t>(quality);
    // A number outside the enum takes the last row, never-read, so it is not served over Modbus.
    // With five rows, 7 gives row 4; a negative number turns into a huge size_t and ends there
    // too.
    return kQualityTable[index < std::size(kQualityTable) ? index : std::size(kQualityTable) - 1];
}
