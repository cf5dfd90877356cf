// SPDX-License-Identifier: MIT
#ifndef JETTER_LIST_UPKEEP_H
#define JETTER_LIST_UPKEEP_H

// What the library keeps beside the write or the once-read list: which addresses its entries
// have, for an add's duplicate search, and the entries taken off it, kept for its next adds
// so that work handed over again and again allocates nothing. The caller holds listMutex.

#include <cstddef>
#include <memory>
#include <vector>

#include "core/address_presence.h"
#include "jetter/records.h"

struct ListUpkeep {
    AddressPresence addresses;
    std::vector<std::unique_ptr<VarInfo>> spares;
    // As many as the list holds when full.
    static constexpr std::size_t kMostSpares = 1024;

    void reset()
    {
        addresses.clear();
        spares.clear();
    }
};

#endif
