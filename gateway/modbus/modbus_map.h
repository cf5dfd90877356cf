// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MODBUS_MODBUS_MAP_H
#define JETTER_GATEWAY_MODBUS_MODBUS_MAP_H

// Where the tags sit in the four Modbus tables, by protocol (0-based) address:
//
// | tag                | table                                  | registers an element     |
// |--------------------|----------------------------------------|--------------------------|
// | bit types 0-2      | coils (writable) or discrete inputs    | 1 bit                    |
// | types 6-8 (32-bit) | holding (writable) or input registers  | 2, in the word order     |
// | types 3-5          | holding (writable) or input registers  | 2, or 1 (16 bits)        |
//
// A word tag's registers take its mapping's format (modbus/register_format.h); a read-only
// word tag may sit in the holding table instead (table = "holding"), where writes to it are
// refused with exception 2.
//
// A configuration is refused for overlapping addresses in one table, for writable mappings
// that the wire variant has no write frame for (delimited types 0 and 8), and for writable
// two-register mappings of delimited types 3 to 5 (the wire carries 16 bits of them).

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "gateway/config/gateway_config.h"

enum class ModbusTable { Coils, DiscreteInputs, Holding, Input };

const char *modbusTableName(ModbusTable table);

ModbusTable tableOf(const GatewayTag &tag);

// The configuration errors of the mappings.
std::vector<ConfigError> checkModbusPlaces(const GatewayConfig &config);

// What one address of a table holds.
struct ModbusSlot {
    int tag = -1;    // index into the configuration's tags
    int element = 0; // from the tag's first element
    int part = 0;    // of a two-register element: 0 the register at the lower address
    int parts = 1;   // registers an element
};

class ModbusMap {
public:
    // From a configuration that passed its checks.
    explicit ModbusMap(const GatewayConfig &config);

    // None (tag -1) for an address no tag maps: of the one address space of a line of one
    // station, or of the station's own on a line of several (config/station_map.h).
    ModbusSlot find(ModbusTable table, int address) const;
    ModbusSlot find(std::int32_t station, ModbusTable table, int address) const;

    // One line a mapping, for --check-config: "holding 0-1  speed  type 6 ...".
    std::vector<std::string> describe(const GatewayConfig &config) const;

private:
    struct Range {
        int first;
        int last;
        int tag;
        int parts;
    };
    using Tables = std::array<std::vector<Range>, 4>; // by table, ordered by first address
    std::map<std::int32_t, Tables> spaces_;           // by station; 0 with one station
};

#endif
