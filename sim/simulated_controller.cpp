// SPDX-License-Identifier: MIT
#include "sim/simulated_controller.h"

#include <set>

#include "sim/delimited_frames.h"
#include "sim/fault_injection.h"
#include "sim/length_prefixed_frames.h"
#include "sim/live_values.h"
#include "sim/register_store.h"
#include "sim/sim_request.h"
#include "sim/value_corruption.h"

#include <utility>

namespace {
// The two wire variants behind one table: the controller never asks which one it speaks.
struct WireVariant {
    SimCut (*cut)(const std::uint8_t *bytes, std::size_t size, SimRequest &request);
    std::vector<std::uint8_t> (*buildReply)(const SimRequest &request,
                                            const std::vector<std::int32_t> &values);
    SimValueSpan (*valueSpan)(const SimRequest &request, std::size_t elements);
};

// Gives the delimited function the signature the table needs. The element count is unused because
// a delimited reply carries one value at most.
SimValueSpan delimitedSpan(const SimRequest &request, std::size_t)
{
    return delimitedValueSpan(request);
}

constexpr WireVariant kDelimited{cutDelimitedFrame, buildDelimitedReply, delimitedSpan};
constexpr WireVariant kLengthPrefixed{cutLengthPrefixedFrame, buildLengthPrefixedReply,
                                      lengthPrefixedValueSpan};
} // namespace

// Everything that lasts between calls of receive(): the registers, the bytes not yet cut, the
// resynchronising flag, the counters and the fault settings. The order of the work is in receive()
// and serve().
struct SimController::Impl {
    explicit Impl(const SimOptions &options)
        : variant(options.framing == SimFraming::Delimited ? kDelimited : kLengthPrefixed),
          deadStation(options.faults.deadStation),
          answered(options.faults.stations.begin(), options.faults.stations.end()),
          live(options.liveValues), faults(options.faults), recordServed(options.recordServed),
          silentAfter(options.silentAfter)
    {
    }

    // Cuts at an offset without removing anything, so receive() and nextWholeRequest() can both
    // look ahead in the same input.
    SimCut cutAt(std::size_t start, SimRequest &request) const
    {
        return variant.cut(input.data() + start, input.size() - start, request);
    }
    std::size_t nextWholeRequest(std::size_t start) const;
    void serve(const SimRequest &request, std::vector<SimReply> &replies);
    std::vector<std::int32_t> readValues(const SimRequest &request);
    void writeValues(const SimRequest &request);
    void noteDroppedBytes();

    // A request to a station that gets no reply, as on a line where it is not there.
    bool unanswered(int station) const
    {
        // The first test matters for delimited requests: their station is SimNoStation, -1, which
        // is also the default of deadStation. Without it every delimited request would count as
        // sent to a dead station.
        return station != SimNoStation &&
               (station == deadStation || (!answered.empty() && answered.count(station) == 0));
    }

    WireVariant variant;
    int deadStation;
    std::set<int> answered;       // empty: every station
    std::set<int> silentStations; // silenced through setStationSilent
    SimRegisterStore registers;
    SimLiveValues live;
    SimFaultInjector faults;
    SimCounters counters;
    bool recordServed;
    int silentAfter;
    bool silent = false;
    std::vector<SimServed> served;
    std::vector<std::uint8_t> input; // received bytes not yet cut into frames
    bool resynchronising = false;    // bytes were dropped since the last good frame
};

// While bytes are being dropped, a junk byte may claim a frame longer than what has arrived
// (a length byte of 0xF0, or a 0xDA and a command byte). Rather than wait for that frame, skip to
// a complete well-formed request behind it, if one has arrived. Returns its position, 0 if none.
std::size_t SimController::Impl::nextWholeRequest(std::size_t start) const
{
    SimRequest ignored;
    // The search starts one byte on because the caller already got NeedMore at start. A hit is
    // therefore at least 1, which leaves 0 free to mean none.
    for (std::size_t at = start + 1; at < input.size(); ++at)
        if (cutAt(at, ignored).result == SimCutResult::Request)
            return at;
    return 0;
}

void SimController::Impl::serve(const SimRequest &request, std::vector<SimReply> &replies)
{
    // Counted first, since the silentAfter test below and the live values both use a count that
    // includes this request.
    ++counters.requests;
    SimServed record;
    if (recordServed) {
        record.isWrite = request.isWrite;
        record.station = request.station;
        record.space = request.space;
        record.group = static_cast<int>(request.group);
        record.address = request.address;
        record.count =
            request.isWrite ? static_cast<std::uint32_t>(request.values.size()) : request.count;
    }
    // With silentAfter 2, requests 1 and 2 pass and the third, at count 3, is silenced. Silence is
    // tested before the dead station, so a request is counted under one of the two, not both.
    if (silent || silentStations.count(request.station) != 0 ||
        (silentAfter >= 0 && counters.requests > static_cast<std::uint64_t>(silentAfter))) {
        ++counters.silenced;
        if (recordServed) {
            record.injected = SimInjected::Silenced;
            served.push_back(record);
        }
        return;
    }
    if (unanswered(request.station)) {
        ++counters.deadStation;
        if (recordServed) {
            record.injected = SimInjected::DeadStation;
            served.push_back(record);
        }
        return;
    }
    std::vector<std::int32_t> values;
    // A write reaches the registers before any fault is applied. If its reply is then dropped, the
    // host sees a failure although the value has changed.
    if (request.isWrite)
        writeValues(request);
    else
        values = readValues(request);
    std::vector<std::uint8_t> built = variant.buildReply(request, values);
    // The length has to be read here, because the next steps move the bytes away.
    record.builtLength = built.size();
    const SimValueSpan span = variant.valueSpan(request, values.size());
    auto reply = faults.deliver(std::move(built), span, counters, record);
    // No reply means that the faults withheld it; sentLength then keeps its 0.
    if (reply) {
        record.sentLength = reply->bytes.size();
        replies.push_back(std::move(*reply));
    }
    if (recordServed)
        served.push_back(record);
}

// Element addresses wrap at 32 bits, as the address field does.
std::vector<std::int32_t> SimController::Impl::readValues(const SimRequest &request)
{
    std::vector<std::int32_t> values;
    values.reserve(request.count);
    for (std::uint32_t j = 0; j < request.count; ++j) {
        // Unsigned addition does the wrapping: a read of 2 elements from 0xFFFFFFFF takes that
        // address and then 0.
        const std::uint32_t address = request.address + j;
        const std::int32_t stored = registers.value(request.station, request.space, address);
        // Only the value shown in the reply can differ here; the register store keeps what was
        // last written.
        values.push_back(live.shown(request, address, stored, counters.requests));
    }
    return values;
}

void SimController::Impl::writeValues(const SimRequest &request)
{
    std::uint32_t address = request.address;
    for (std::int32_t value : request.values)
        registers.setValue(request.station, request.space, address++, value);
    // Counts the request, not its elements: a write of 10 values adds 1.
    ++counters.writes;
}

void SimController::Impl::noteDroppedBytes()
{
    // Five junk bytes in a row add 1, not 5. The flag stays set across calls of receive() until a
    // good frame is cut, so a run split over two chunks also counts once.
    if (!resynchronising)
        ++counters.malformed;
    resynchronising = true;
}

SimController::SimController(const SimOptions &options) : impl_(std::make_unique<Impl>(options)) {}

// The destructor and the moves are defaulted here because unique_ptr needs the complete Impl to
// delete it. A moved-from controller has no Impl left and may only be destroyed or assigned to.
SimController::~SimController() = default;
SimController::SimController(SimController &&) noexcept = default;
SimController &SimController::operator=(SimController &&) noexcept = default;

// Appends the chunk to what was left over, then walks it with an offset and serves each whole
// request at once, so a later request in the same chunk sees the writes of an earlier one.
std::vector<SimReply> SimController::receive(const std::uint8_t *bytes, std::size_t size)
{
    Impl &d = *impl_;
    d.input.insert(d.input.end(), bytes, bytes + size);
    std::vector<SimReply> replies;
    std::size_t start = 0;
    while (start < d.input.size()) {
        SimRequest request;
        const SimCut cut = d.cutAt(start, request);
        if (cut.result == SimCutResult::NeedMore) {
            // Outside a resynchronisation an incomplete frame is simply waited for. During one,
            // the jump goes to a later position, so the loop moves on, and the skipped bytes
            // belong to a stretch already counted.
            const std::size_t next = d.resynchronising ? d.nextWholeRequest(start) : 0;
            if (next == 0)
                break;
            start = next;
            continue;
        }
        if (cut.result == SimCutResult::Malformed) {
            d.noteDroppedBytes();
            ++start;
            continue;
        }
        d.resynchronising = false;
        start += cut.length;
        d.serve(request, replies);
    }
    // Consumed bytes are erased once, at the end, since start and the cuts are offsets into this
    // buffer. What remains is the start of a frame for the next call.
    d.input.erase(d.input.begin(), d.input.begin() + static_cast<std::ptrdiff_t>(start));
    return replies;
}

void SimController::resetInput()
{
    // The flag set here outlives the clearing, so several partial frames forgotten without a good
    // one between them count as one stretch.
    if (!impl_->input.empty())
        impl_->noteDroppedBytes();
    impl_->input.clear();
}

const SimCounters &SimController::counters() const
{
    return impl_->counters;
}

std::vector<SimServed> SimController::takeServed()
{
    // Hands over the list and leaves an empty one behind, so no request is returned twice.
    return std::exchange(impl_->served, {});
}

std::int32_t SimController::registerValue(int station, int space, std::uint32_t address) const
{
    return impl_->registers.value(station, space, address);
}

void SimController::setRegister(int station, int space, std::uint32_t address, std::int32_t value)
{
    impl_->registers.setValue(station, space, address, value);
}

std::vector<SimRegister> SimController::registers() const
{
    return impl_->registers.all();
}

void SimController::setSilent(bool silent)
{
    // serve() tests both conditions. If the limit stayed, setSilent(false) could not bring back a
    // controller that had already passed it.
    impl_->silent = silent;
    impl_->silentAfter = -1;
}

void SimController::setStationSilent(int station, bool silent)
{
    if (silent)
        impl_->silentStations.insert(station);
    else
        impl_->silentStations.erase(station);
}

void SimController::setDelayMs(int delayMs)
{
    impl_->faults.setDelayMs(delayMs);
}

void SimController::setJitterMs(int jitterMs)
{
    impl_->faults.setJitterMs(jitterMs);
}

void SimController::setDropPercent(double percent)
{
    impl_->faults.setDropPercent(percent);
}
