// SPDX-License-Identifier: MIT
#include "core/address_text.h"
#include "core/com_info_fields.h"
#include "core/exchange_state.h"
#include "core/scoped_lock.h"
#include "lists/duplicate_search.h"
#include "lists/list_operations.h"
#include "lists/var_list.h"

namespace {
bool sameOnceRead(const VarInfo &a, const VarInfo &b)
{
    return a.hostId == b.hostId && a.hostSubId == b.hostSubId && a.station == b.station &&
           a.dataType == b.dataType && a.address == b.address && a.count == b.count;
}

bool waitsAlready(const QList<VarInfo *> &list, AddressPresence &addresses, const VarInfo &var)
{
    const auto same = [&](const VarInfo &entry) { return sameOnceRead(entry, var); };
    return addresses.mayHold(list, var.address) && firstSameEntry(list, 0, var.address, same) >= 0;
}
} // namespace

std::int32_t addOnceReadVar(Jetter &driver, VarInfo &var, std::int32_t mode)
{
    if (mode == 1) {
        ScopedLock lock(driver.listMutex);
        return appendVarCopy(driver.onceReadVarList, var, exchangeStateOf(driver).onceReadUpkeep);
    }

    // Preparing the caller's record touches only that record and the settings, so it runs
    // before the lock.
    const ComInfo *settings = settingsOf(driver);
    if (settings == nullptr)
        return 0;
    const std::optional<std::int32_t> address = addressFromText(var.addressText);
    if (!address)
        return 0;
    var.param1 = 0;
    var.param2 = 0;
    if (readField(settings->perVariableStation) == 0)
        var.station = readField(settings->defaultStation);
    var.address = *address;

    ScopedLock lock(driver.listMutex);
    QList<VarInfo *> &list = driver.onceReadVarList;
    ListUpkeep &upkeep = exchangeStateOf(driver).onceReadUpkeep;
    if (!waitsAlready(list, upkeep.addresses, var) && list.size() < kListLimit)
        appendVarCopy(list, var, upkeep);
    return list.size();
}
