// SPDX-License-Identifier: MIT
#ifndef JETTER_LIST_KIND_H
#define JETTER_LIST_KIND_H

// Which list the variable in flight came from, as Jetter::kindInFlight holds it (a 32-bit
// integer of the host's layout).

#include <cstdint>

#include "jetter/jetter_object.h"

enum class ListKind : std::int32_t {
    CyclicRead = 0,
    Write = 1,
    OnceRead = 2,
    None = Jetter::kNoKindInFlight, // before the first pick
};

inline ListKind kindInFlight(const Jetter &driver)
{
    return static_cast<ListKind>(driver.kindInFlight);
}

inline void setKindInFlight(Jetter &driver, ListKind kind)
{
    driver.kindInFlight = static_cast<std::int32_t>(kind);
}

#endif
