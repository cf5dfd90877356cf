// SPDX-License-Identifier: MIT
#ifndef JETTER_DUPLICATE_SEARCH_H
#define JETTER_DUPLICATE_SEARCH_H

// The search behind the duplicate checks of the write and once-read lists: linear, from the
// front, so that the lowest index that matches is the one found. An add compares against
// up to a full list of 1024 entries, so a comparison must be cheap: an entry's address is
// looked at first, eight entries a step, and only an entry with the address asked for is
// compared whole. The caller holds listMutex.

#include <QList>

#include <cstdint>

#include "jetter/records.h"

// The index of the first entry from `from` on with `address` that `same` accepts, or -1.
template <typename Same>
int firstSameEntry(const QList<VarInfo *> &list, int from, std::int32_t address, Same same)
{
    constexpr int kStep = 8;
    const int size = list.size();
    int i = from;
    for (; i + kStep <= size; i += kStep) {
        if (list.at(i)->address != address && list.at(i + 1)->address != address &&
            list.at(i + 2)->address != address && list.at(i + 3)->address != address &&
            list.at(i + 4)->address != address && list.at(i + 5)->address != address &&
            list.at(i + 6)->address != address && list.at(i + 7)->address != address)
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
