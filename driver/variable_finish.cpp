// SPDX-License-Identifier: MIT
#include "driver/variable_finish.h"

#include "core/com_info_fields.h"
#include "core/last_exchange.h"
#include "lists/var_list.h"

namespace {
// The null byte array, to tell a null one by its shared data without a call into Qt.
const QByteArray kNoBytes;

// resultVar describes the finished variable; values are read from the image, not from it.
void copyIntoResult(VarInfo &result, const VarInfo &var)
{
    copyDescription(result, var);
    if (!result.data.isSharedWith(kNoBytes))
        result.data.clear();
}

// A once-read leaves its list as given up: the host that waits for it hears of it when the
// entry carries the settings' check code.
void reportGivenUp(ExchangeState &state, const ComInfo &settings, const VarInfo &entry)
{
    if (entry.checkCode == readField(settings.checkCode))
        keepOnceReadReport(state, settings, entry, kGivenUp);
}

// Removes every entry of `station`, front to back, telling `removed` of each first.
template <typename Removed>
void purgeStation(QList<VarInfo *> &list, std::int32_t station, Removed removed)
{
    for (int i = 0; i < list.size();) {
        if (list.at(i)->station != station) {
            ++i;
            continue;
        }
        VarInfo *entry = list.takeAt(i);
        removed(*entry);
        delete entry;
    }
}
} // namespace

void finishInFlight(Jetter &driver, const ComInfo &settings, ExchangeState &state, bool matchedCode)
{
    const bool failed = lastExchangeFailed(driver);
    switch (kindInFlight(driver)) {
    case ListKind::Write:
        if (!driver.writeVarList.isEmpty()) {
            copyIntoResult(driver.resultVar, *driver.writeVarList.first());
            removeHead(driver.writeVarList, state.writeUpkeep);
        }
        break;
    case ListKind::OnceRead:
        if (driver.onceReadVarList.isEmpty())
            break;
        if (matchedCode)
            keepOnceReadReport(state, settings, *driver.onceReadVarList.first(),
                               failed ? kGivenUp : kFinishedWell);
        copyIntoResult(driver.resultVar, *driver.onceReadVarList.first());
        removeHead(driver.onceReadVarList, state.onceReadUpkeep);
        break;
    case ListKind::CyclicRead:
        if (state.scheduledGeneration != state.readListGeneration) {
            copyIntoResult(driver.resultVar, state.scheduled);
        } else if (!driver.readVarList.isEmpty()) {
            copyIntoResult(driver.resultVar, *driver.readVarList.first());
            rotateHead(driver.readVarList);
            state.cyclicFrames.advance();
        }
        break;
    case ListKind::None:
        break;
    }
}

void purgePendingWork(Jetter &driver, const ComInfo &settings, ExchangeState &state,
                      std::int32_t station)
{
    if (readField(settings.perVariableStation) == 0) {
        for (const VarInfo *entry : driver.onceReadVarList)
            reportGivenUp(state, settings, *entry);
        clearVarList(driver.onceReadVarList);
        clearVarList(driver.writeVarList);
        state.onceReadUpkeep.addresses.clear();
        state.writeUpkeep.addresses.clear();
        return;
    }
    purgeStation(driver.onceReadVarList, station, [&](const VarInfo &entry) {
        state.onceReadUpkeep.addresses.removed(entry.address);
        reportGivenUp(state, settings, entry);
    });
    purgeStation(driver.writeVarList, station,
                 [&](const VarInfo &entry) { state.writeUpkeep.addresses.removed(entry.address); });
}

void dropUnencodable(Jetter &driver, const ComInfo &settings, ExchangeState &state, ListKind kind)
{
    switch (kind) {
    case ListKind::Write:
        removeHead(driver.writeVarList, state.writeUpkeep);
        break;
    case ListKind::OnceRead:
        if (!driver.onceReadVarList.isEmpty())
            reportGivenUp(state, settings, *driver.onceReadVarList.first());
        removeHead(driver.onceReadVarList, state.onceReadUpkeep);
        break;
    case ListKind::CyclicRead:
        rotateHead(driver.readVarList);
        state.cyclicFrames.advance();
        break;
    case ListKind::None:
        break;
    }
}
