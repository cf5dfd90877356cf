// SPDX-License-Identifier: MIT
#include "hostcore/driverapi/result_codes.h"

namespace {
// Offsets t run from 0 to 11 above each base code.
constexpr int kLastOffset = 11;

struct GiveUpRange {
    int base;
    const char *meaning;
};

// The ranges do not overlap (11 to 22, 41 to 52 and so on), so at most one matches a code.
constexpr GiveUpRange kGiveUps[] = {
    {11, "content rejected"},
    {41, "no reply"},
    {71, "wrong length"},
    {111, "content rejected (other check code)"},
    {141, "no reply (other check code)"},
    {171, "wrong length (other check code)"},
};
} // namespace

// The give-up ranges are not consulted: 30 is GivenUp here, while resultMeaning calls it an
// unknown result.
ResultKind resultKind(int code)
{
    if (code == 1 || code == 100)
        return ResultKind::Good;
    if (code == 0)
        return ResultKind::Retry;
    return ResultKind::GivenUp;
}

QString resultMeaning(int code)
{
    switch (code) {
    case 0:
        return QStringLiteral("retry");
    case 1:
        return QStringLiteral("good");
    case 100:
        return QStringLiteral("good (other check code)");
    default:
        break;
    }
    for (const GiveUpRange &range : kGiveUps) {
        // Both ends belong to the range: 52 is 41 + 11 and still means "no reply", 53 matches
        // nothing.
        if (code >= range.base && code <= range.base + kLastOffset)
            return QString::fromLatin1(range.meaning);
    }
    return QStringLiteral("unknown result");
}

QString describeResult(int code)
{
    return QStringLiteral("%1 %2").arg(code).arg(resultMeaning(code));
}
