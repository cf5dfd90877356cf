// SPDX-License-Identifier: MIT
#ifndef JETTER_ADDRESS_PRESENCE_H
#define JETTER_ADDRESS_PRESENCE_H

// How many entries of the write or the once-read list have an address in each of 4096
// classes (the address's low twelve bits). A class with none proves that no entry has the
// address, so an add's duplicate search, linear over the list, is spared when it could find
// nothing; when the class has entries the search runs as it always did. The counts follow
// the list through its adds and removals; when their sum is not the list's size (a change
// they were not told of), they are counted again from the list before they answer. The
// caller holds listMutex.

#include <QList>

#include <array>
#include <cstdint>

#include "jetter/records.h"

class AddressPresence {
public:
    // Whether an entry of `list` may have `address`; false only when none has.
    bool mayHold(const QList<VarInfo *> &list, std::int32_t address)
    {
        if (total_ != list.size())
            recount(list);
        return counts_[classOf(address)] != 0;
    }

    // An entry of `address` was appended.
    void added(std::int32_t address)
    {
        ++counts_[classOf(address)];
        ++total_;
    }

    // An entry of `address` was taken out.
    void removed(std::int32_t address)
    {
        std::uint32_t &count = counts_[classOf(address)];
        if (count == 0) {
            total_ = -1; // told of an entry it never counted: count again at the next ask
            return;
        }
        --count;
        --total_;
    }

    // The list was emptied.
    void clear()
    {
        counts_.fill(0);
        total_ = 0;
    }

private:
    static constexpr std::uint32_t kClasses = 4096;

    static std::uint32_t classOf(std::int32_t address)
    {
        return static_cast<std::uint32_t>(address) & (kClasses - 1);
    }

    void recount(const QList<VarInfo *> &list)
    {
        clear();
        for (const VarInfo *entry : list)
            added(entry->address);
    }

    std::array<std::uint32_t, kClasses> counts_{};
    int total_ = 0;
};

#endif
