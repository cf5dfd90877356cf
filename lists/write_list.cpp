// SPDX-License-Identifier: MIT
#include "core/exchange_state.h"
#include "core/scoped_lock.h"
#include "lists/duplicate_search.h"
#include "lists/list_operations.h"
#include "lists/var_list.h"

namespace {
// A waiting write is replaced by a new one for the same controller variable.
bool sameWriteTarget(const VarInfo &a, const VarInfo &b)
{
    return a.station == b.station && a.dataType == b.dataType && a.address == b.address &&
           a.count == b.count;
}
} // namespace

std::int32_t addWriteVar(Jetter &driver, const VarInfo &var, std::int32_t mode)
{
    ScopedLock lock(driver.listMutex);
    QList<VarInfo *> &list = driver.writeVarList;
    ListUpkeep &upkeep = exchangeStateOf(driver).writeUpkeep;
    AddressPresence &addresses = upkeep.addresses;
    if (mode == 1 || list.size() < 2)
        return appendVarCopy(list, var, upkeep);

    // The head is the write in flight: it is never compared or overwritten.
    const auto sameTarget = [&](const VarInfo &entry) { return sameWriteTarget(entry, var); };
    const int same = addresses.mayHold(list, var.address)
                         ? firstSameEntry(list, 1, var.address, sameTarget)
                         : -1;
    if (same >= 0) {
        *list[same] = var;
        return list.size();
    }
    if (list.size() < kListLimit)
        appendVarCopy(list, var, upkeep);
    return list.size();
}
