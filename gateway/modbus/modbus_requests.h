// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_MODBUS_MODBUS_REQUESTS_H
#define JETTER_GATEWAY_MODBUS_MODBUS_REQUESTS_H

// What the gateway answers to one parsed Modbus request (modbus/modbus_request.h), apart from
// the sockets and the framing:
//
// | request                           | answer                                              |
// |-----------------------------------|-----------------------------------------------------|
// | an address no tag maps            | exception 2 (illegal data address)                  |
// | a read of a value that is not good| exception 11 (gateway target failed to respond)     |
// | (its station silent among them)   |                                                     |
// | a unit identifier of no station   | exception 10 (gateway path unavailable), with       |
// | (a line of several stations)      | several stations only                               |
// | a write to a read-only mapping    | exception 2: read-only tags sit in the input tables |
// |                                   | (or in holding with table = "holding"), nothing sent|
// | a write of part of a 2-register   | exception 3 (illegal data value), as for a bad      |
// | value                             | quantity or a value the tag cannot take             |
// | a read of a value outside its     | exception 4 (server device failure): a number cut   |
// | format (modbus/register_format.h) | to fit would be a wrong one                         |
// | function codes 5, 6, 15, 16       | driver writes; the normal reply once they are done, |
// |                                   | exception 11 when failed, dropped, superseded or    |
// |                                   | timed out, 3 when the wire cannot carry the value   |

#include <cstdint>
#include <functional>
#include <vector>

#include "gateway/config/gateway_config.h"
#include "gateway/modbus/modbus_counters.h"
#include "gateway/modbus/modbus_map.h"
#include "gateway/modbus/modbus_request.h"
#include "gateway/tags/value_cache.h"
#include "gateway/tags/write_outcome.h"

// Writes values to a tag's elements from `first` on; done is called once.
using TagWriter = std::function<void(int tag, int first, const std::vector<std::int32_t> &values,
                                     WriteDone done)>;

struct ModbusAnswer {
    int exception = 0; // 0: a normal reply
    // For a normal reply to a read: the table's values from the address on.
    std::vector<std::uint16_t> registers;
    std::vector<std::uint8_t> bits;
};

class ModbusRequests {
public:
    ModbusRequests(const GatewayConfig &config, const ModbusMap &map, const ValueCache &cache,
                   TagWriter writer);

    // Blocks while a write is carried out, at most the write timeout and a margin. Counted
    // by function and outcome. On a line of several stations the unit identifier picks the
    // station (config/station_map.h); one that reaches none is exception 0x0A. With one
    // station it is not looked at.
    ModbusAnswer answer(const ModbusRequest &request, int unit) const;
    ModbusAnswer answer(const ModbusRequest &request) const;
    const ModbusCounters &counters() const { return counters_; }

private:
    ModbusAnswer answerOf(const ModbusRequest &request, int unit) const;
    struct ElementRead {
        int exception = 0;
        std::int32_t value = 0;
        ModbusSlot slot;
    };
    // The element an address holds, or the exception a read of it gets.
    // `space` is the address space: the station's on a line of several, else 0.
    ElementRead element(std::int32_t space, ModbusTable table, int address, TagValue &cached,
                        int &cachedTag) const;
    ModbusAnswer readRegisters(std::int32_t space, ModbusTable table, int address,
                               int quantity) const;
    ModbusAnswer readBits(std::int32_t space, ModbusTable table, int address, int quantity) const;
    ModbusAnswer writeRegisters(std::int32_t space, int address,
                                const std::vector<std::uint16_t> &values) const;
    ModbusAnswer writeBits(std::int32_t space, int address,
                           const std::vector<std::uint8_t> &values) const;
    // Runs of one tag's elements: hands each to the writer and waits for all.
    struct Run {
        int tag;
        int first;
        std::vector<std::int32_t> values;
    };
    static void extend(std::vector<Run> &runs, const ModbusSlot &slot, std::int32_t value);
    ModbusAnswer carryOut(const std::vector<Run> &runs) const;

    const GatewayConfig &config_;
    const ModbusMap &map_;
    const ValueCache &cache_;
    TagWriter writer_;
    mutable ModbusCounters counters_;
};

#endif
