// SPDX-License-Identifier: MIT
#include "gateway/modbus/modbus_requests.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "gateway/modbus/modbus_protocol.h"

namespace {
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

ModbusAnswer ModbusRequests::answer(const ModbusRequest &request) const
{
    return answer(request, -1);
}

ModbusAnswer ModbusRequests::answer(const ModbusRequest &request, int unit) const
{
    ModbusAnswer answer = answerOf(request, unit);
    counters_.count(request.function, answer.exception);
    return answer;
}

ModbusAnswer ModbusRequests::answerOf(const ModbusRequest &request, int unit) const
{
    std::int32_t space = 0;
    const bool known = request.function == modbus::kReadCoils ||
                       request.function == modbus::kReadDiscreteInputs ||
                       request.function == modbus::kReadHoldingRegisters ||
                       request.function == modbus::kReadInputRegisters ||
                       request.function == modbus::kWriteSingleCoil ||
                       request.function == modbus::kWriteMultipleCoils ||
                       request.function == modbus::kWriteSingleRegister ||
                       request.function == modbus::kWriteMultipleRegisters;
    if (!known)
        return exception(modbus::kIllegalFunction);
    if (config_.stationMap.several()) {
        const std::optional<std::int32_t> station = config_.stationMap.stationOfUnit(unit);
        if (!station)
            return exception(modbus::kGatewayPathUnavailable);
        space = *station;
    }
    switch (request.function) {
    case modbus::kReadCoils:
        return readBits(space, ModbusTable::Coils, request.address, request.quantity);
    case modbus::kReadDiscreteInputs:
        return readBits(space, ModbusTable::DiscreteInputs, request.address, request.quantity);
    case modbus::kReadHoldingRegisters:
        return readRegisters(space, ModbusTable::Holding, request.address, request.quantity);
    case modbus::kReadInputRegisters:
        return readRegisters(space, ModbusTable::Input, request.address, request.quantity);
    case modbus::kWriteSingleCoil:
    case modbus::kWriteMultipleCoils:
        return writeBits(space, request.address, request.bits);
    default:
        break;
    }
    return writeRegisters(space, request.address, request.registers);
}

ModbusRequests::ElementRead ModbusRequests::element(std::int32_t space, ModbusTable table,
                                                    int address, TagValue &cached,
                                                    int &cachedTag) const
{
    ElementRead read;
    read.slot = map_.find(space, table, address);
    if (read.slot.tag < 0) {
        read.exception = modbus::kIllegalDataAddress;
        return read;
    }
    // One look into the cache a tag, so that a read of several registers sees one value.
    if (read.slot.tag != cachedTag) {
        cached = cache_.value(read.slot.tag);
        cachedTag = read.slot.tag;
    }
    if (!qualityEntry(cached.quality).modbusServesValue ||
        cached.values.size() <= static_cast<std::size_t>(read.slot.element)) {
        read.exception = modbus::kGatewayTargetFailed;
        return read;
    }
    read.value = cached.values[static_cast<std::size_t>(read.slot.element)];
    return read;
}

ModbusAnswer ModbusRequests::readRegisters(std::int32_t space, ModbusTable table, int address,
                                           int quantity) const
{
    ModbusAnswer answer;
    int cachedTag = -1;
    TagValue cached;
    for (int offset = 0; offset < quantity; ++offset) {
        const ElementRead read = element(space, table, address + offset, cached, cachedTag);
        if (read.exception != 0)
            return exception(read.exception);
        // A value that does not fit its format is not cut to a wrong number.
        const GatewayTag &tag = config_.tags[static_cast<std::size_t>(read.slot.tag)];
        const auto registers = registersFromRaw(read.value, tag.modbus->form, tag.scaling);
        if (!registers)
            return exception(modbus::kServerFailure);
        answer.registers.push_back((*registers)[static_cast<std::size_t>(read.slot.part)]);
    }
    return answer;
}

ModbusAnswer ModbusRequests::readBits(std::int32_t space, ModbusTable table, int address,
                                      int quantity) const
{
    ModbusAnswer answer;
    int cachedTag = -1;
    TagValue cached;
    for (int offset = 0; offset < quantity; ++offset) {
        const ElementRead read = element(space, table, address + offset, cached, cachedTag);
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

ModbusAnswer ModbusRequests::writeRegisters(std::int32_t space, int address,
                                            const std::vector<std::uint16_t> &values) const
{
    std::vector<Run> runs;
    const int quantity = static_cast<int>(values.size());
    int offset = 0;
    while (offset < quantity) {
        const ModbusSlot slot = map_.find(space, ModbusTable::Holding, address + offset);
        // A read-only tag served in the holding table takes no write.
        const GatewayTag *tag =
            slot.tag < 0 ? nullptr : &config_.tags[static_cast<std::size_t>(slot.tag)];
        if (tag == nullptr || !tag->writable)
            return exception(modbus::kIllegalDataAddress);
        // Every register of the element, from its first.
        if (slot.part != 0 || offset + slot.parts > quantity)
            return exception(modbus::kIllegalDataValue);
        for (int part = 1; part < slot.parts; ++part) {
            if (!sameRun(map_.find(space, ModbusTable::Holding, address + offset + part), slot.tag,
                         slot.element))
                return exception(modbus::kIllegalDataValue);
        }
        const RawConversion raw =
            rawFromRegisters(&values[static_cast<std::size_t>(offset)], tag->modbus->form,
                             tag->scaling, wireRange(tag->tag, config_.driver.framing));
        if (!raw.ok)
            return exception(modbus::kIllegalDataValue);
        extend(runs, slot, static_cast<std::int32_t>(raw.raw));
        offset += slot.parts;
    }
    return carryOut(runs);
}

ModbusAnswer ModbusRequests::writeBits(std::int32_t space, int address,
                                       const std::vector<std::uint8_t> &values) const
{
    std::vector<Run> runs;
    for (std::size_t offset = 0; offset < values.size(); ++offset) {
        const ModbusSlot slot =
            map_.find(space, ModbusTable::Coils, address + static_cast<int>(offset));
        if (slot.tag < 0)
            return exception(modbus::kIllegalDataAddress);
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
        return exception(modbus::kGatewayTargetFailed);
    if (waiting->refused)
        return exception(modbus::kIllegalDataValue);
    return waiting->allDone ? ModbusAnswer() : exception(modbus::kGatewayTargetFailed);
}
