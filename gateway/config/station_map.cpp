// SPDX-License-Identifier: MIT
#include "gateway/config/station_map.h"

// Looks the unit up in `unitStations` alone; an identifier without an entry gives nullopt.
std::optional<std::int32_t> StationMap::stationOfUnit(int unit) const
{
    const auto found = unitStations.find(unit);
    if (found == unitStations.end())
        return std::nullopt;
    return found->second;
}
