// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_DRIVERAPI_WIRE_FRAMING_H
#define JETTER_HOSTCORE_DRIVERAPI_WIRE_FRAMING_H

// The two wire variants the driver speaks; ComInfo framing 0 picks the delimited one, any
// other value the length-prefixed one.

#include <QString>

#include <cstdint>

enum class WireFraming { Delimited, LengthPrefixed };

constexpr std::int32_t comInfoFraming(WireFraming framing)
{
    return framing == WireFraming::Delimited ? 0 : 1;
}

inline QString framingName(WireFraming framing)
{
    return framing == WireFraming::Delimited ? QStringLiteral("delimited")
                                             : QStringLiteral("length-prefixed");
}

#endif
