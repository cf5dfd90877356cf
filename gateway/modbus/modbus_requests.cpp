// SPDX-License-Identifier: MIT
#include "modbus/modbus_requests.h"

#include <modbus/modbus.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {
constexpr int kMaxReadBits = MODBUS_MAX_READ_BITS;
constexpr int kMaxReadRegisters = MODBUS_MAX_READ_REGISTERS;
constexpr int kMaxWriteBits = MODBUS_MAX_WRITE_BITS;
constexpr int kMaxWriteRegisters = MODBUS_MAX_WRITE_REGISTERS;

int word(const std::uint8_t *bytes)
{
    return bytes[0] << 8 | bytes[1];
}

ModbusAnswer exception(int code)
{
    ModbusAnswer answer;
    answer.exception = code;
    return answer;
}

// Whether the tags' elements cover the range: consecutive slots, each element whole.
bool sameRun(const ModbusSlot &slot, int tag, int element)
{
    return slot.tag == tag && slot.element == element;
}
} // namespace

ModbusRequests::ModbusRequests(const GatewayConfig &config, const ModbusMap &map,
                               const ValueCache &cache, TagWriter writer)
    : config_(config), map_(map), cache_(cache), writer_(std::move(writer))
{
}

ModbusAnswer ModbusRequests::answer(const std::uint8_t *pdu, int length) const
{
    if (length < 1)
        return exception(MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
    const int function = pdu[0];
    const bool served = function == MODBUS_FC_READ_COILS || function == MODBUS_FC_READ_DISCRETE_INPUTS ||
                        function == MODBUS_FC_READ_HOLDING_REGISTERS ||
                        function == MODBUS_FC_READ_INPUT_REGISTERS ||
                        function == MODBUS_FC_WRITE_SINGLE_COIL ||
                        function == MODBUS_FC_WRITE_SINGLE_REGISTER ||
                        function == MODBUS_FC_WRITE_MULTIPLE_COILS ||
                        function == MODBUS_FC_WRITE_MULTIPLE_REGISTERS;
    if (!served)
        return exception(MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
    if (length < 5)
        return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    const int address = word(pdu + 1);
    const int quantity = word(pdu + 3);
    switch (function) {
    case MODBUS_FC_READ_COILS:
    case MODBUS_FC_READ_DISCRETE_INPUTS:
        if (quantity < 1 || quantity > kMaxReadBits || address + quantity > 65536)
            return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        return readBits(function == MODBUS_FC_READ_COILS ? ModbusTable::Coils
                                                         : ModbusTable::DiscreteInputs,
                        address, quantity);
    case MODBUS_FC_READ_HOLDING_REGISTERS:
    case MODBUS_FC_READ_INPUT_REGISTERS:
        if (quantity < 1 || quantity > kMaxReadRegisters || address + quantity > 65536)
            return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        return readRegisters(function == MODBUS_FC_READ_HOLDING_REGISTERS ? ModbusTable::Holding
                                                                          : ModbusTable::Input,
                             address, quantity);
    case MODBUS_FC_WRITE_SINGLE_COIL:
        if (quantity != 0xFF00 && quantity != 0)
            return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        return writeBits(address, {static_cast<std::uint8_t>(quantity != 0)});
    case MODBUS_FC_WRITE_SINGLE_REGISTER:
        return writeRegisters(address, {static_cast<std::uint16_t>(quantity)});
    case MODBUS_FC_WRITE_MULTIPLE_COILS: {
        if (length < 6 || quantity < 1 || quantity > kMaxWriteBits ||
            address + quantity > 65536 || pdu[5] != (quantity + 7) / 8 || length < 6 + pdu[5])
            return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(quantity));
        for (int i = 0; i < quantity; ++i)
            bits[static_cast<std::size_t>(i)] = (pdu[6 + i / 8] >> (i % 8)) & 1;
        return writeBits(address, bits);
    }
    case MODBUS_FC_WRITE_MULTIPLE_REGISTERS: {
        if (length < 6 || quantity < 1 || quantity > kMaxWriteRegisters ||
            address + quantity > 65536 || pdu[5] != quantity * 2 || length < 6 + pdu[5])
            return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        std::vector<std::uint16_t> registers(static_cast<std::size_t>(quantity));
        for (int i = 0; i < quantity; ++i)
            registers[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(word(pdu + 6 + 2 * i));
        return writeRegisters(address, registers);
    }
    default:
        break;
    }
    return exception(MODBUS_EXCEPTION_ILLEGAL_FUNCTION);
}

ModbusRequests::ElementRead ModbusRequests::element(ModbusTable table, int address,
                                                   TagValue &cached, int &cachedTag) const
{
    ElementRead read;
    read.slot = map_.find(table, address);
    if (read.slot.tag < 0) {
        read.exception = MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS;
        return read;
    }
    // One look into the cache a tag, so that a read of several registers sees one value.
    if (read.slot.tag != cachedTag) {
        cached = cache_.value(read.slot.tag);
        cachedTag = read.slot.tag;
    }
    if (!qualityEntry(cached.quality).modbusServesValue ||
        cached.values.size() <= static_cast<std::size_t>(read.slot.element)) {
        read.exception = MODBUS_EXCEPTION_GATEWAY_TARGET;
        return read;
    }
    read.value = cached.values[static_cast<std::size_t>(read.slot.element)];
    return read;
}

ModbusAnswer ModbusRequests::readRegisters(ModbusTable table, int address, int quantity) const
{
    ModbusAnswer answer;
    int cachedTag = -1;
    TagValue cached;
    for (int offset = 0; offset < quantity; ++offset) {
        const ElementRead read = element(table, address + offset, cached, cachedTag);
        if (read.exception != 0)
            return exception(read.exception);
        if (read.slot.parts == 2) {
            answer.registers.push_back(registerOf(read.value, read.slot.part, read.slot.wordOrder));
            continue;
        }
        // One register of 16 bits: a value that does not fit is not cut to a wrong number.
        if (read.value < -32768 || read.value > 65535)
            return exception(MODBUS_EXCEPTION_SLAVE_OR_SERVER_FAILURE);
        answer.registers.push_back(static_cast<std::uint16_t>(read.value));
    }
    return answer;
}

ModbusAnswer ModbusRequests::readBits(ModbusTable table, int address, int quantity) const
{
    ModbusAnswer answer;
    int cachedTag = -1;
    TagValue cached;
    for (int offset = 0; offset < quantity; ++offset) {
        const ElementRead read = element(table, address + offset, cached, cachedTag);
        if (read.exception != 0)
            return exception(read.exception);
        answer.bits.push_back(read.value != 0 ? 1 : 0);
    }
    return answer;
}

// The element's value joins the run of its tag's element before it, or starts a run.
void ModbusRequests::extend(std::vector<Run> &runs, const ModbusSlot &slot, std::int32_t value)
{
    if (!runs.empty() && runs.back().tag == slot.tag &&
        runs.back().first + static_cast<int>(runs.back().values.size()) == slot.element)
        runs.back().values.push_back(value);
    else
        runs.push_back({slot.tag, slot.element, {value}});
}

ModbusAnswer ModbusRequests::writeRegisters(int address, const std::vector<std::uint16_t> &values) const
{
    std::vector<Run> runs;
    const int quantity = static_cast<int>(values.size());
    int offset = 0;
    while (offset < quantity) {
        const ModbusSlot slot = map_.find(ModbusTable::Holding, address + offset);
        if (slot.tag < 0)
            return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
        // Every register of the element, from its first.
        if (slot.part != 0 || offset + slot.parts > quantity)
            return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        for (int part = 1; part < slot.parts; ++part) {
            if (!sameRun(map_.find(ModbusTable::Holding, address + offset + part), slot.tag,
                         slot.element))
                return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
        }
        const std::size_t at = static_cast<std::size_t>(offset);
        const std::int32_t value = slot.parts == 2
                                       ? valueOf(values[at], values[at + 1], slot.wordOrder)
                                       : static_cast<std::int32_t>(values[at]);
        extend(runs, slot, value);
        offset += slot.parts;
    }
    return carryOut(runs);
}

ModbusAnswer ModbusRequests::writeBits(int address, const std::vector<std::uint8_t> &values) const
{
    std::vector<Run> runs;
    for (std::size_t offset = 0; offset < values.size(); ++offset) {
        const ModbusSlot slot = map_.find(ModbusTable::Coils, address + static_cast<int>(offset));
        if (slot.tag < 0)
            return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_ADDRESS);
        extend(runs, slot, values[offset]);
    }
    return carryOut(runs);
}

ModbusAnswer ModbusRequests::carryOut(const std::vector<Run> &runs) const
{
    struct Waiting {
        std::mutex mutex;
        std::condition_variable done;
        std::size_t left = 0;
        bool allDone = true;
        bool refused = false;
    };
    const auto waiting = std::make_shared<Waiting>();
    waiting->left = runs.size();
    for (const Run &run : runs) {
        writer_(run.tag, run.first, run.values,
                [waiting](WriteOutcome outcome, const std::string &) {
                    const std::lock_guard<std::mutex> lock(waiting->mutex);
                    waiting->allDone = waiting->allDone && outcome == WriteOutcome::Done;
                    waiting->refused = waiting->refused || outcome == WriteOutcome::Refused;
                    if (--waiting->left == 0)
                        waiting->done.notify_all();
                });
    }
    // The tracker answers every write within its timeout; the margin covers the timer.
    const auto limit = std::chrono::milliseconds(static_cast<long>(config_.writeTimeoutMs) + 2000);
    std::unique_lock<std::mutex> lock(waiting->mutex);
    if (!waiting->done.wait_for(lock, limit, [&] { return waiting->left == 0; }))
        return exception(MODBUS_EXCEPTION_GATEWAY_TARGET);
    if (waiting->refused)
        return exception(MODBUS_EXCEPTION_ILLEGAL_DATA_VALUE);
    return waiting->allDone ? ModbusAnswer() : exception(MODBUS_EXCEPTION_GATEWAY_TARGET);
}
