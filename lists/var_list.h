// SPDX-License-Identifier: MIT
#ifndef JETTER_VAR_LIST_H
#define JETTER_VAR_LIST_H

// The primitives shared by the three variable lists. A list is an ordered sequence of
// pointers to VarInfo copies that it owns; index 0 is the head. The caller holds
// listMutex.

#include <QList>

#include <cstdint>

#include "core/list_upkeep.h"
#include "jetter/records.h"

// The largest size that the write and once-read lists reach through their duplicate
// checking adds; mode 1 adds and the cyclic list have no limit.
constexpr int kListLimit = 1024;

// Appends a copy of var; returns the list's new size.
std::int32_t appendVarCopy(QList<VarInfo *> &list, const VarInfo &var);

// Frees every entry and leaves the list empty.
void clearVarList(QList<VarInfo *> &list);

// Frees the head; the next entry becomes the head. Does nothing when the list is empty.
void removeHead(QList<VarInfo *> &list);

// appendVarCopy for the write or the once-read list: the copy is made in a spare entry of
// `upkeep` when it has one, and its addresses are told of it.
std::int32_t appendVarCopy(QList<VarInfo *> &list, const VarInfo &var, ListUpkeep &upkeep);

// removeHead for the write or the once-read list: its addresses are told of the entry taken
// out, which is kept as a spare.
void removeHead(QList<VarInfo *> &list, ListUpkeep &upkeep);

// rotateHead for a list of two entries or more.
void rotateLongerList(QList<VarInfo *> &list);

// Moves the head to the end; the other entries move up by one. A one-entry list is left
// as it is without a call; inline, since every cyclic exchange rotates.
inline void rotateHead(QList<VarInfo *> &list)
{
    if (list.size() >= 2)
        rotateLongerList(list);
}

// Makes `to` a copy of `from`. The texts and bytes are assigned only when `to` does not
// share them already, which spares their reference counts when a variable comes round
// again.
void copyVar(VarInfo &to, const VarInfo &from);

// The same for every field but `spare` and `data`: what describes the variable.
void copyDescription(VarInfo &to, const VarInfo &from);

// The same for one text or byte array.
template <typename Shared> void assignUnlessShared(Shared &to, const Shared &from)
{
    if (!to.isSharedWith(from))
        to = from;
}

#endif
