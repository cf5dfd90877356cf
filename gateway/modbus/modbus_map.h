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
// A configuration is refused for overlapping addresses in one table, for writable mappings
// that the wire variant has no write frame for (delimited types 0 and 8), and for writable
// two-register mappings of delimited types 3 to 5 (the wire carries 16 bits of them).

#include <cstdint>
#include <vector>

#include "gateway/config/gateway_config.h"

enum class ModbusTable { Coils, DiscreteInputs, Holding, Input };

const char *modbusTableName(ModbusTable table);

ModbusTable tableOf(const GatewayTag &tag);

// The configuration errors of the mappings.
std::vector<ConfigError> checkModbusPlaces(const GatewayConfig &config);

// What one address of a table holds.
struct ModbusSlot {
    int tag = -1;     // index into the configuration's tags
    int element = 0;  // from the tag's first element
    int part = 0;     // of a two-register element: 0 the register at the lower address
    int parts = 1;    // registers an element
    WordOrder wordOrder = WordOrder::HighFirst;
};

class ModbusMap {
public:
    // From a configuration that passed its checks.
    explicit ModbusMap(const GatewayConfig &config);

    // None (tag -1) for an address no tag maps.
    ModbusSlot find(ModbusTable table, int address) const;

    // One line a mapping, for --check-config: "holding 0-1  speed  type 6 ...".
    std::vector<std::string> describe(const GatewayConfig &config) const;

private:
    struct Range {
        int first;
        int last;
        int tag;
        int parts;
        WordOrder wordOrder;
    };
    std::vector<Range> ranges_[4]; // by table, ordered by first address
};

// The register at `part` of a 32-bit value in the word order, and the value from its two
// registers (the one at the lower address first).
std::uint16_t registerOf(std::int32_t value, int part, WordOrder order);
std::int32_t valueOf(std::uint16_t lower, std::uint16_t higher, WordOrder order);

#endif
