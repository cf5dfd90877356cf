// SPDX-License-Identifier: MIT
#include "core/address_text.h"
#include "core/com_info_fields.h"
#include "core/exchange_state.h"
#include "core/scoped_lock.h"
#include "lists/list_operations.h"
#include "lists/var_list.h"

std::int32_t addReadVar(Jetter &driver, const VarInfo &var)
{
    ScopedLock lock(driver.listMutex);
    return appendVarCopy(driver.readVarList, var);
}

std::int32_t rebuildReadList(Jetter &driver, const TagList &tags)
{
    ComInfo *settings = settingsOf(driver);
    if (settings == nullptr)
        return 0;

    ScopedLock lock(driver.listMutex);
    ExchangeState &state = exchangeStateOf(driver);
    // The first rebuild since the last schedule keeps the head, which a cyclic read in
    // flight still is, for the finish of that read.
    if (state.scheduledGeneration == state.readListGeneration && !driver.readVarList.isEmpty())
        copyVar(state.scheduled, *driver.readVarList.first());
    clearVarList(driver.readVarList);
    ++state.readListGeneration;
    if (tags.isEmpty())
        return 0;
    driver.cycleCount = 0;
    writeField(settings->cycleDone, 0);

    // One working record; the fields no tag sets are the same for every entry.
    VarInfo entry;
    entry.hostSubId = -1;
    entry.framing = readField(settings->framing);
    entry.checkCode = readField(settings->checkCode);
    for (const TagRecord *tag : tags) {
        if (tag == nullptr)
            continue;
        const std::optional<std::int32_t> address = addressFromText(tag->addressText);
        if (!address)
            continue;
        entry.station = readField(settings->defaultStation);
        entry.name = tag->name;
        entry.addressText = tag->addressText;
        entry.address = *address;
        entry.count = tag->count;
        entry.dataType = tag->dataType;
        appendVarCopy(driver.readVarList, entry);
    }
    return driver.readVarList.size();
}
