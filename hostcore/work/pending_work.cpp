// SPDX-License-Identifier: MIT
#include "hostcore/work/pending_work.h"

#include <algorithm>

namespace {
// Moves the elements for which `dropped` holds from `from` to the end of `to`, keeping the
// order of both.
template <typename Entry, typename Dropped>
void moveDropped(std::vector<Entry> &from, std::vector<Entry> &to, Dropped dropped)
{
    const auto kept = std::stable_partition(from.begin(), from.end(),
                                            [&](const Entry &entry) { return !dropped(entry); });
    to.insert(to.end(), kept, from.end());
    from.erase(kept, from.end());
}
} // namespace

void PendingWork::addWrite(const PendingWrite &write, bool added)
{
    if (!added) {
        // The first entry is never taken over.
        const auto second = writes_.empty() ? writes_.end() : writes_.begin() + 1;
        const auto waiting = std::find_if(second, writes_.end(), [&](const PendingWrite &entry) {
            return entry.station == write.station && entry.dataType == write.dataType &&
                   entry.address == write.address && entry.count == write.count;
        });
        if (waiting != writes_.end()) {
            *waiting = write;
            return;
        }
    }
    writes_.push_back(write);
}

void PendingWork::addOnceRead(const OnceRead &read)
{
    onceReads_.push_back(read);
}

std::optional<PendingWrite> PendingWork::writeFinished(std::int32_t station, std::int32_t dataType,
                                                       std::int32_t address)
{
    const auto found = std::find_if(writes_.begin(), writes_.end(), [&](const PendingWrite &entry) {
        return entry.station == station && entry.dataType == dataType && entry.address == address;
    });
    if (found == writes_.end())
        return std::nullopt;
    PendingWrite write = *found;
    writes_.erase(found);
    return write;
}

std::optional<OnceRead> PendingWork::takeOnceRead(std::int32_t hostSubId)
{
    const auto found =
        std::find_if(onceReads_.begin(), onceReads_.end(),
                     [&](const OnceRead &read) { return read.hostSubId == hostSubId; });
    if (found == onceReads_.end())
        return std::nullopt;
    OnceRead read = *found;
    onceReads_.erase(found);
    return read;
}

bool PendingWork::dropsWith(std::int32_t station, std::int32_t givenUpStation) const
{
    return !perVariableStation_ || station == givenUpStation;
}

DroppedWork PendingWork::dropAfterGiveUp(std::int32_t station)
{
    DroppedWork dropped;
    moveDropped(writes_, dropped.writes,
                [&](const PendingWrite &write) { return dropsWith(write.station, station); });
    moveDropped(onceReads_, dropped.onceReads,
                [&](const OnceRead &read) { return dropsWith(read.station, station); });
    return dropped;
}

bool PendingWork::empty() const
{
    return writes_.empty() && onceReads_.empty();
}
