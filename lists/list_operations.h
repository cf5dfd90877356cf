// SPDX-License-Identifier: MIT
#ifndef JETTER_LIST_OPERATIONS_H
#define JETTER_LIST_OPERATIONS_H

// The four ways a host fills the variable lists. Each takes listMutex itself.

#include <QList>

#include <cstdint>

#include "jetter/jetter.h"
#include "jetter/jetter_object.h"

// Appends a copy to the cyclic read list, unchecked; returns its size.
std::int32_t addReadVar(Jetter &driver, const VarInfo &var);

// Adds to the write list or replaces the waiting entry of the same target; returns its
// size.
std::int32_t addWriteVar(Jetter &driver, const VarInfo &var, std::int32_t mode);

// Adds to the once-read list; with a mode other than 1 prepares `var` in place first.
// Returns 0 when the address text is refused (negative, or no number) or no settings were
// handed over, else the size.
std::int32_t addOnceReadVar(Jetter &driver, VarInfo &var, std::int32_t mode);

// Replaces the cyclic read list with one entry per tag whose address text is accepted;
// returns its size. Without settings nothing changes and the result is 0.
std::int32_t rebuildReadList(Jetter &driver, const TagList &tags);

#endif
