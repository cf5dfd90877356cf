// SPDX-License-Identifier: MIT
#include "gateway/modbus/modbus_map.h"

#include <algorithm>
#include <tuple>

#include "hostcore/driverapi/data_types.h"
#include "hostcore/driverapi/wire_limits.h"

namespace {
// Places tags in the Modbus address tables and finds them again by address. checkModbusPlaces
// reports mappings that run past the last address, cannot be written over the wire or overlap.
// ModbusMap then sorts the mapped tags into ranges by address space and table, and find searches
// these for the element and register behind an address. Both use the same helpers for space, table
// and range, so what is checked is what is looked up. The map itself does not check for overlaps,
// and find relies on there being none.
constexpr int kLastAddress = 65535;

int firstAddressOf(const GatewayTag &tag)
{
    return tag.modbus->address;
}

// Inclusive: 10 elements of 2 registers from address 100 end at 119. Like firstAddressOf, it needs
// a tag with a mapping, as it does not test `modbus`.
int lastAddressOf(const GatewayTag &tag)
{
    return tag.modbus->address + tag.tag.count * tag.modbus->registersPerElement - 1;
}

// The address space a tag's mapping is in: its station's when the line has several, else one.
std::int32_t spaceOf(const GatewayTag &tag, const GatewayConfig &config)
{
    // The 0 for a single space is also what find without a station looks up; the two must stay in
    // step.
    return config.stationMap.several() ? stationOf(tag, config.driver) : 0;
}

// The origin is split at its last colon, so a path may hold colons itself: "a:b.conf:12" gives
// "a:b.conf" and 12. With no number after the colon std::stoi throws.
ConfigError errorAt(const GatewayTag &tag, const std::string &message)
{
    const std::string &origin = tag.modbus->origin;
    const std::size_t colon = origin.rfind(':');
    return {origin.substr(0, colon), std::stoi(origin.substr(colon + 1)),
            "modbus (" + tag.tag.name.toStdString() + ")", message};
}
} // namespace

const char *modbusTableName(ModbusTable table)
{
    switch (table) {
    case ModbusTable::Coils:
        return "coils";
    case ModbusTable::DiscreteInputs:
        return "discrete-inputs";
    case ModbusTable::Holding:
        return "holding";
    case ModbusTable::Input:
        break;
    }
    return "input";
}

// Bit types go to coils or discrete inputs by writability alone. Other types go to holding
// registers when writable or when the mapping asks for it, so a holding register may be read-only.
// An unmapped tag is allowed here.
ModbusTable tableOf(const GatewayTag &tag)
{
    if (isBitType(tag.tag.dataType))
        return tag.writable ? ModbusTable::Coils : ModbusTable::DiscreteInputs;
    return tag.writable || (tag.modbus && tag.modbus->holding) ? ModbusTable::Holding
                                                               : ModbusTable::Input;
}

std::vector<ConfigError> checkModbusPlaces(const GatewayConfig &config)
{
    std::vector<ConfigError> errors;
    const bool delimited = config.driver.framing == WireFraming::Delimited;
    std::vector<const GatewayTag *> mapped;
    for (const GatewayTag &tag : config.tags) {
        if (!tag.modbus)
            continue;
        const int type = tag.tag.dataType;
        // A tag of 4 elements at 2 registers each from 65530 would end at 65537. It is left out of
        // the overlap check below.
        if (lastAddressOf(tag) > kLastAddress) {
            errors.push_back(errorAt(tag, "its " + std::to_string(tag.tag.count) +
                                              " elements pass address 65535"));
            continue;
        }
        // Unlike the range error above, this one and the next let the tag go on to the overlap
        // check, so one run can report both problems.
        if (tag.writable && delimited && !hasDelimitedWrite(type))
            errors.push_back(errorAt(tag, "writable, but the delimited wire has no write frame "
                                          "for type " +
                                              std::to_string(type)));
        // A raw 32-bit register pair would take values the wire cuts; a scaled or float form
        // is refused per value instead, when one does not fit.
        const RegisterForm &form = tag.modbus->form;
        if (tag.writable && delimited && typeGroupOf(type) == TypeGroup::ShortWord &&
            tag.modbus->registersPerElement == 2 && !form.scaled &&
            form.format != ModbusFormat::Float32)
            errors.push_back(errorAt(tag, "writable type " + std::to_string(type) +
                                              " over the delimited wire carries 16 bits: map "
                                              "it with registers = 1"));
        mapped.push_back(&tag);
    }
    // Overlaps within one table of one address space, reported at the later of the two.
    const auto key = [&config](const GatewayTag *tag) {
        // Space and table come before the address, so tags that could overlap end up next to each
        // other.
        return std::make_tuple(spaceOf(*tag, config), static_cast<int>(tableOf(*tag)),
                               firstAddressOf(*tag));
    };
    std::sort(mapped.begin(), mapped.end(),
              [&key](const GatewayTag *a, const GatewayTag *b) { return key(a) < key(b); });
    // Neighbours are enough to catch an overlap: if a later range starts within an earlier one, so
    // does the range right after that earlier one.
    for (std::size_t i = 1; i < mapped.size(); ++i) {
        const GatewayTag &before = *mapped[i - 1];
        const GatewayTag &tag = *mapped[i];
        // Both ends are inclusive, so a range starting at 119 overlaps one that ends at 119, and
        // one starting at 120 does not.
        if (spaceOf(before, config) == spaceOf(tag, config) && tableOf(before) == tableOf(tag) &&
            firstAddressOf(tag) <= lastAddressOf(before))
            errors.push_back(
                errorAt(tag, std::string("addresses ") + std::to_string(firstAddressOf(tag)) +
                                 " to " + std::to_string(lastAddressOf(tag)) + " of the " +
                                 modbusTableName(tableOf(tag)) + " table overlap those of " +
                                 before.tag.name.toStdString() + " (" +
                                 std::to_string(firstAddressOf(before)) + " to " +
                                 std::to_string(lastAddressOf(before)) + ")"));
    }
    return errors;
}

ModbusMap::ModbusMap(const GatewayConfig &config)
{
    for (std::size_t i = 0; i < config.tags.size(); ++i) {
        const GatewayTag &tag = config.tags[i];
        if (!tag.modbus)
            continue;
        // The range keeps the tag's index in `config.tags`, not a pointer, so it has meaning only
        // with a tag list in the same order.
        spaces_[spaceOf(tag, config)][static_cast<std::size_t>(tableOf(tag))].push_back(
            {firstAddressOf(tag), lastAddressOf(tag), static_cast<int>(i),
             tag.modbus->registersPerElement});
    }
    for (auto &[space, tables] : spaces_) {
        // find does a binary search by first address and needs this order.
        for (std::vector<Range> &ranges : tables)
            std::sort(ranges.begin(), ranges.end(),
                      [](const Range &a, const Range &b) { return a.first < b.first; });
    }
}

// For a configuration with one address space, which the constructor files under 0. With several
// stations the other overload is needed.
ModbusSlot ModbusMap::find(ModbusTable table, int address) const
{
    return find(0, table, address);
}

// An unknown station, or an address no range covers, gives a value-initialised slot. Nothing is
// added to `spaces_` on a miss.
ModbusSlot ModbusMap::find(std::int32_t station, ModbusTable table, int address) const
{
    const auto space = spaces_.find(station);
    if (space == spaces_.end())
        return {};
    const std::vector<Range> &ranges = space->second[static_cast<std::size_t>(table)];
    // Finds the first range starting beyond the address; the one before it is then the only
    // candidate, as ranges do not overlap.
    auto after =
        std::upper_bound(ranges.begin(), ranges.end(), address,
                         [](int wanted, const Range &range) { return wanted < range.first; });
    // No range starts at or below the address, or the table is empty, so there is no element
    // before `after` to look at.
    if (after == ranges.begin())
        return {};
    const Range &range = *(after - 1);
    if (address > range.last)
        return {};
    // In a range from 100 with 2 registers per element, address 105 has offset 5: element 2,
    // second register (part 1).
    const int offset = address - range.first;
    return {range.tag, offset / range.parts, offset % range.parts, range.parts};
}

// Gives one line for each mapped range, by table and then by address within a space. `config` must
// be the one the map was built from, since the ranges index its tags.
std::vector<std::string> ModbusMap::describe(const GatewayConfig &config) const
{
    std::vector<std::string> lines;
    for (const auto &[space, tables] : spaces_) {
        for (std::size_t table = 0; table < tables.size(); ++table) {
            for (const Range &range : tables[table]) {
                const GatewayTag &tag = config.tags[static_cast<std::size_t>(range.tag)];
                std::string line =
                    (config.stationMap.several() ? "station " + std::to_string(space) + " " : "") +
                    std::string(modbusTableName(static_cast<ModbusTable>(table))) + " " +
                    std::to_string(range.first) + "-" + std::to_string(range.last) + " " +
                    tag.tag.name.toStdString() + " type " + std::to_string(tag.tag.dataType) +
                    " address " + std::to_string(tag.tag.address) + " count " +
                    std::to_string(tag.tag.count);
                // Word order, format and scaling concern registers only, so bit tags end at the
                // count. `tag.modbus` is set here, as the constructor skips tags without it.
                if (!isBitType(tag.tag.dataType)) {
                    const RegisterForm &form = tag.modbus->form;
                    line += " registers " + std::to_string(range.parts);
                    // Word order is shown only for two-register elements, as a single register has
                    // no words to order.
                    if (range.parts == 2)
                        line +=
                            form.wordOrder == WordOrder::HighFirst ? " high-first" : " low-first";
                    line += std::string(" format ") + formatName(form.format);
                    if (form.byteOrder == ByteOrder::LowFirst)
                        line += " bytes low-first";
                    if (form.scaled || form.format == ModbusFormat::Float32)
                        line += " engineering";
                    // Marks tags that are in the holding table by their mapping's request and not
                    // because they can be written.
                    if (tableOf(tag) == ModbusTable::Holding && !tag.writable)
                        line += " read-only";
                }
                lines.push_back(line);
            }
        }
    }
    return lines;
}
