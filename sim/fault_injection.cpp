// SPDX-License-Identifier: MIT
#include "sim/fault_injection.h"

SimFaultInjector::SimFaultInjector(const SimFaults &faults) : faults_(faults), random_(faults.seed)
{
}

std::optional<SimReply> SimFaultInjector::deliver(std::vector<std::uint8_t> reply,
                                                  const SimValueSpan &values,
                                                  SimCounters &counters, SimServed &served)
{
    SimInjected &injected = served.injected;
    if (happens(faults_.dropPercent)) {
        ++counters.dropped;
        injected = SimInjected::Dropped;
        return std::nullopt;
    }
    if (happens(faults_.shortPercent)) {
        ++counters.shortened;
        injected = SimInjected::Shortened;
        reply = cutShort(std::move(reply));
    } else if (happens(faults_.garbagePercent)) {
        ++counters.garbled;
        injected = SimInjected::Garbled;
        reply = garbageFor(reply.size());
    } else if (values.count > 0 && faults_.corruptPercent > 0 && happens(faults_.corruptPercent)) {
        // Rolled only when asked for, so that other faults' seeds give what they always gave.
        ++counters.corrupted;
        injected = SimInjected::Corrupted;
        served.corruptedElement = corruptOneValue(reply, values, random_);
    } else {
        ++counters.replies;
        injected = SimInjected::None;
    }
    // Rolled only when asked for, so that other faults' seeds give what they always gave.
    const int jitter = faults_.jitterMs > 0
                           ? static_cast<int>(below(static_cast<std::size_t>(faults_.jitterMs) + 1))
                           : 0;
    return SimReply{std::move(reply), faults_.delayMs + jitter};
}

// 53 random bits make a uniform number in [0, 100): 0 percent never happens, 100 always does.
bool SimFaultInjector::happens(double percent)
{
    const double roll = static_cast<double>(random_() >> 11) * 0x1.0p-53 * 100.0;
    return roll < percent;
}

std::size_t SimFaultInjector::below(std::size_t bound)
{
    return static_cast<std::size_t>(random_() % bound);
}

// Keeps 1 to n - 1 of the n bytes, so a short reply is told apart from none; the 1-byte write
// acknowledgement of the length-prefixed variant has nothing to keep.
std::vector<std::uint8_t> SimFaultInjector::cutShort(std::vector<std::uint8_t> reply)
{
    reply.resize(reply.size() < 2 ? 0 : 1 + below(reply.size() - 1));
    return reply;
}

// 1 to n + 8 random bytes, never exactly n, so the length alone gives the garbage away.
std::vector<std::uint8_t> SimFaultInjector::garbageFor(std::size_t replyLength)
{
    std::size_t length = 1 + below(replyLength + 7);
    if (length >= replyLength)
        ++length;
    std::vector<std::uint8_t> bytes(length);
    for (auto &byte : bytes)
        byte = static_cast<std::uint8_t>(random_() & 0xFFu);
    return bytes;
}
