// SPDX-License-Identifier: MIT
#include "lists/var_list.h"

#include <QtAlgorithms>

#include <algorithm>
#include <memory>

namespace {
// The longest list that rotateHead rotates by moving every entry up by one.
constexpr int kInPlaceRotation = 32;
} // namespace

std::int32_t appendVarCopy(QList<VarInfo *> &list, const VarInfo &var)
{
    std::unique_ptr<VarInfo> copy(new VarInfo(var));
    list.append(copy.get());
    copy.release();
    return list.size();
}

void clearVarList(QList<VarInfo *> &list)
{
    qDeleteAll(list);
    list.clear();
}

void removeHead(QList<VarInfo *> &list)
{
    if (!list.isEmpty())
        delete list.takeFirst();
}

std::int32_t appendVarCopy(QList<VarInfo *> &list, const VarInfo &var, ListUpkeep &upkeep)
{
    upkeep.addresses.added(var.address);
    if (upkeep.spares.empty())
        return appendVarCopy(list, var);
    list.append(upkeep.spares.back().get());
    upkeep.spares.back().release();
    upkeep.spares.pop_back();
    *list.last() = var;
    return list.size();
}

// Out of line: inlined, it made the code of the cyclic reads around its callers longer.
[[gnu::noinline]] void removeHead(QList<VarInfo *> &list, ListUpkeep &upkeep)
{
    if (list.isEmpty())
        return;
    upkeep.addresses.removed(list.first()->address);
    std::unique_ptr<VarInfo> entry(list.takeFirst());
    if (upkeep.spares.size() < ListUpkeep::kMostSpares)
        upkeep.spares.push_back(std::move(entry));
}

void copyDescription(VarInfo &to, const VarInfo &from)
{
    to.hostId = from.hostId;
    to.hostSubId = from.hostSubId;
    to.frameCode = from.frameCode;
    to.framing = from.framing;
    to.checkCode = from.checkCode;
    assignUnlessShared(to.name, from.name);
    assignUnlessShared(to.addressText, from.addressText);
    to.dataType = from.dataType;
    to.address = from.address;
    to.station = from.station;
    to.count = from.count;
    to.param1 = from.param1;
    to.param2 = from.param2;
}

void copyVar(VarInfo &to, const VarInfo &from)
{
    copyDescription(to, from);
    to.spare = from.spare;
    assignUnlessShared(to.data, from.data);
}

void rotateLongerList(QList<VarInfo *> &list)
{
    // Taking the head and appending it costs two calls into Qt, and now and then a move of
    // the whole list; a short list is rotated in place instead.
    const int size = list.size();
    if (size <= kInPlaceRotation) {
        const QList<VarInfo *>::iterator first = list.begin();
        std::rotate(first, first + 1, first + size);
        return;
    }
    list.append(list.takeFirst());
}
