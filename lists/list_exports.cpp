// SPDX-License-Identifier: MIT
// The list exports: null records are refused with the neutral result, and nothing thrown
// inside reaches the host.

#include "core/driver_instance.h"
#include "core/export_guard.h"
#include "core/scoped_lock.h"
#include "lists/list_operations.h"

namespace {
// The neutral result of an add that did not happen: the list's size as it stands.
std::int32_t lockedSize(Jetter &driver, const QList<VarInfo *> &list)
{
    ScopedLock lock(driver.listMutex);
    return list.size();
}
} // namespace

extern "C" {

JETTER_EXPORT std::int32_t JETTER_CALL AddListReadVar(VarInfo *var)
{
    Jetter &driver = driverInstance();
    auto size = [&] { return lockedSize(driver, driver.readVarList); };
    return guardedExport<std::int32_t>(
        [&] { return var != nullptr ? addReadVar(driver, *var) : size(); }, size);
}

JETTER_EXPORT std::int32_t JETTER_CALL AddListWriteVar(VarInfo *var, std::int32_t mode)
{
    Jetter &driver = driverInstance();
    auto size = [&] { return lockedSize(driver, driver.writeVarList); };
    return guardedExport<std::int32_t>(
        [&] { return var != nullptr ? addWriteVar(driver, *var, mode) : size(); }, size);
}

JETTER_EXPORT std::int32_t JETTER_CALL AddListOnceReadVar(VarInfo *var, std::int32_t mode)
{
    Jetter &driver = driverInstance();
    return guardedExport<std::int32_t>(
        [&] { return var != nullptr ? addOnceReadVar(driver, *var, mode) : 0; }, [] { return 0; });
}

JETTER_EXPORT std::int32_t JETTER_CALL ReCreatReadVarList(TagList *tags)
{
    Jetter &driver = driverInstance();
    return guardedExport<std::int32_t>(
        [&] { return tags != nullptr ? rebuildReadList(driver, *tags) : 0; }, [] { return 0; });
}
}
