#include "driverapi/pending_work.h"

#include <algorithm>

void PendingWork::addWrites(std::int32_t station, int entries)
{
    if (entries > 0)
        writesByStation_[station] += entries;
}

void PendingWork::addOnceRead(const OnceRead &read)
{
    onceReads_.push_back(read);
}

void PendingWork::writeFinished(std::int32_t station)
{
    const auto found = writesByStation_.find(station);
    if (found != writesByStation_.end() && --found->second <= 0)
        writesByStation_.erase(found);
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

std::vector<OnceRead> PendingWork::dropAfterGiveUp(std::int32_t station, int &writes)
{
    writes = 0;
    for (auto entry = writesByStation_.begin(); entry != writesByStation_.end();) {
        if (dropsWith(entry->first, station)) {
            writes += entry->second;
            entry = writesByStation_.erase(entry);
        } else {
            ++entry;
        }
    }
    std::vector<OnceRead> gone;
    const auto kept =
        std::stable_partition(onceReads_.begin(), onceReads_.end(), [&](const OnceRead &read) {
            return !dropsWith(read.station, station);
        });
    gone.assign(kept, onceReads_.end());
    onceReads_.erase(kept, onceReads_.end());
    return gone;
}

bool PendingWork::empty() const
{
    return writesByStation_.empty() && onceReads_.empty();
}
