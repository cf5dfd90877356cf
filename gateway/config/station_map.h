// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_CONFIG_STATION_MAP_H
#define JETTER_GATEWAY_CONFIG_STATION_MAP_H

// The stations of one line and the Modbus unit identifiers that reach them.
//
// Every tag is read from its `station` (default: [driver] station). With one station in use,
// the gateway runs as it always did: the driver's defaultStation is that station and a Modbus
// request's unit identifier is not looked at. With several (the length-prefixed variant only:
// its frames carry the station in byte 4, the delimited ones carry none), the driver keeps a
// station a variable (perVariableStation), and the unit identifier picks the station, each with
// its own address space:
//
//     unit identifier N  ->  station N, for every station in use that no [[modbus.unit]] names
//     [[modbus.unit]]        { unit = U, station = S }: unit U reaches station S instead
//     any other unit     ->  exception 0x0A (gateway path unavailable)

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct ModbusUnit { // one [[modbus.unit]] table
    int unit = 0;
    std::int32_t station = 0;
    int line = 0; // in the configuration file
};

struct StationMap {
    std::vector<std::int32_t> stations;       // in use, ascending
    std::map<int, std::int32_t> unitStations; // unit identifier -> station, with several

    bool several() const { return stations.size() > 1; }
    std::optional<std::int32_t> stationOfUnit(int unit) const;
};

#endif
