// SPDX-License-Identifier: MIT
#include "hostcore/work/pending_work.h"

namespace {
template <typename Entry>
std::optional<Entry> take(std::unordered_map<WorkId, Entry> &entries, WorkId id)
{
    const auto found = entries.find(id);
    if (found == entries.end())
        return std::nullopt;
    Entry entry = std::move(found->second);
    entries.erase(found);
    return entry;
}
} // namespace

WorkId PendingWork::addWrite(const PendingWrite &write)
{
    writes_.emplace(nextId_, write);
    return nextId_++;
}

WorkId PendingWork::addOnceRead(const OnceRead &read)
{
    onceReads_.emplace(nextId_, read);
    return nextId_++;
}

std::optional<PendingWrite> PendingWork::takeWrite(WorkId id)
{
    return take(writes_, id);
}

std::optional<OnceRead> PendingWork::takeOnceRead(WorkId id)
{
    return take(onceReads_, id);
}
