// SPDX-License-Identifier: MIT
#ifndef JETTER_DUPLICATE_SEARCH_H
#define JETTER_DUPLICATE_SEARCH_H

// The search behind the duplicate checks of the write and once-read lists: linear, from the
// front, so that the lowest index that matches is the one found. An add compares against
// up to a full list of 1024 entries, so a comparison must be cheap: an entry's address is
// looked at first, sixteen entries a step, and only an entry with the address asked for is
// compared whole. The caller holds listMutex.

#include <QList>

#include <cstdint>

#include "jetter/records.h"

// The index of the first entry from `from` on with `address` that `same` accepts, or -1.
// True when none of the kStep entries from `first` on has `address`: one load and one
// comparison an entry, the first that has it ending the test.
// Always inlined: a call per step, as a link-time optimised build would otherwise make it,
// costs as much as the loads it spares.
template <int kStep>
[[gnu::always_inline]] inline bool noneHasAddress(const QList<VarInfo *> &list, int first,
                                                  std::int32_t address)
{
    if constexpr (kStep == 1)
        return list.at(first)->address != address;
    else
        return noneHasAddress<kStep / 2>(list, first, address) &&
               noneHasAddress<kStep / 2>(list, first + kStep / 2, address);
}

template <typename Same>
int firstSameEntry(const QList<VarInfo *> &list, int from, std::int32_t address, Same same)
{
    constexpr int kStep = 16;
    const int size = list.size();
    int i = from;
    for (; i + kStep <= size; i += kStep) {
        if (noneHasAddress<kStep>(list, i, address))
            continue;
        for (int j = i; j < i + kStep; ++j) {
            if (list.at(j)->address == address && same(*list.at(j)))
                return j;
        }
    }
    for (; i < size; ++i) {
        if (list.at(i)->address == address && same(*list.at(i)))
            return i;
    }
    return -1;
}

#endif
