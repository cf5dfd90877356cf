// SPDX-License-Identifier: MIT
#include "hostcore/links/simulated_link.h"

#include <algorithm>
#include <deque>

#include "sim/line_timing.h"
#include "sim/simulated_controller.h"

namespace {
// Runs a simulated controller in the process and plays its replies back by the clock. send() gives
// the frame to the controller at once and queues the replies in `wire`, each with its start time.
// readSome() and dropStrayInput() sleep until bytes fall due and take them from the front of that
// queue through takeArrived(). The helpers here translate settings and faults between the link's
// types and the simulator's, which stay out of the header.
SimOptions controllerOptions(const BuiltInController &settings, WireFraming framing)
{
    SimOptions options;
    options.framing =
        framing == WireFraming::Delimited ? SimFraming::Delimited : SimFraming::LengthPrefixed;
    options.faults.dropPercent = settings.dropPercent;
    options.faults.shortPercent = settings.shortPercent;
    options.faults.garbagePercent = settings.garbagePercent;
    options.faults.corruptPercent = settings.corruptPercent;
    options.faults.delayMs = settings.delayMs;
    options.faults.deadStation = settings.deadStation;
    options.faults.seed = settings.seed;
    options.liveValues = settings.liveValues;
    options.recordServed = settings.recordServed;
    return options;
}

// The line whose timing the controller keeps: none (baud 0) without a baud rate.
SimLineSettings lineOf(const LinkSettings &link)
{
    SimLineSettings line;
    // Returning early also leaves out `turnaroundMs`, which therefore counts only when the link is
    // timed as a serial line.
    if (!link.serialLine)
        return line;
    line.baud = link.serial.baud;
    line.dataBits = link.serial.dataBits;
    line.parity = link.serial.parity == Parity::None   ? SimParity::None
                  : link.serial.parity == Parity::Even ? SimParity::Even
                                                       : SimParity::Odd;
    line.stopBits = link.serial.stopBits;
    // The setting may be a fraction of a millisecond: 1.5 ms becomes 1,500,000 ns, and anything
    // below a nanosecond is cut off.
    line.turnaround = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double, std::milli>(link.turnaroundMs));
    return line;
}

// A value without a case of its own is reported as None.
InjectedFault faultOf(SimInjected injected)
{
    switch (injected) {
    case SimInjected::Dropped:
        return InjectedFault::Dropped;
    case SimInjected::Shortened:
        return InjectedFault::Shortened;
    case SimInjected::Garbled:
        return InjectedFault::Garbled;
    case SimInjected::DeadStation:
        return InjectedFault::DeadStation;
    case SimInjected::Corrupted:
        return InjectedFault::Corrupted;
    case SimInjected::Silenced:
        return InjectedFault::Silenced;
    case SimInjected::None:
        break;
    }
    return InjectedFault::None;
}
} // namespace

struct SimulatedLink::Impl {
    struct InFlight {
        Clock::time_point start; // byte k has arrived at line.byteDue(start, k)
        QByteArray bytes;
        int taken = 0; // the bytes that have arrived and were handed on
    };

    Impl(const LinkSettings &link, WireFraming framing)
        : controller(controllerOptions(link.builtIn, framing)), line(lineOf(link))
    {
    }

    // When the next byte on the wire arrives; the wire must not be empty.
    Clock::time_point nextArrival() const;
    // Moves every byte that arrived by `until` into `into`; the number of bytes moved.
    std::size_t takeArrived(QByteArray &into, Clock::time_point until);

    SimController controller;
    SimLine line;
    // Replies in the order they were sent, oldest in front. Each entry has at least one byte not
    // yet taken: send() queues no empty reply and takeArrived() removes an entry with its last
    // byte.
    std::deque<InFlight> wire;
};

SimulatedLink::SimulatedLink(const LinkSettings &link, WireFraming framing)
    : impl_(std::make_unique<Impl>(link, framing))
{
}

// Defined here, where Impl is complete, because the unique_ptr's deleter needs the full type.
SimulatedLink::~SimulatedLink() = default;

QString SimulatedLink::description() const
{
    const SimLine &simulated = impl_->line;
    if (!simulated.emulated())
        return QStringLiteral("the built-in simulated controller");
    const SimLineSettings &line = simulated.settings();
    const char parity = line.parity == SimParity::None   ? 'N'
                        : line.parity == SimParity::Even ? 'E'
                                                         : 'O';
    return QStringLiteral("the built-in simulated controller on a %1 baud %2%3%4 line")
        .arg(line.baud)
        .arg(line.dataBits)
        .arg(QLatin1Char(parity))
        .arg(line.stopBits);
}

// `taken` is also the index of the first byte not handed on. Looking at the front entry is enough,
// since replies do not overtake each other.
Clock::time_point SimulatedLink::Impl::nextArrival() const
{
    const InFlight &front = wire.front();
    return line.byteDue(front.start, static_cast<std::size_t>(front.taken));
}

std::size_t SimulatedLink::Impl::takeArrived(QByteArray &into, Clock::time_point until)
{
    std::size_t moved = 0;
    while (!wire.empty() && nextArrival() <= until) {
        InFlight &front = wire.front();
        // The outer loop has shown that byte `taken` is due, so counting starts one past it. With
        // 4 of 10 bytes taken and bytes 4 to 6 due, `arrived` runs from 5 to 7 and 3 bytes are
        // appended from offset 4.
        int arrived = front.taken + 1;
        while (arrived < front.bytes.size() &&
               line.byteDue(front.start, static_cast<std::size_t>(arrived)) <= until)
            ++arrived;
        into.append(front.bytes.constData() + front.taken, arrived - front.taken);
        moved += static_cast<std::size_t>(arrived - front.taken);
        front.taken = arrived;
        if (front.taken == front.bytes.size())
            wire.pop_front();
    }
    return moved;
}

ReadOutcome SimulatedLink::dropStrayInput(QByteArray &dropped, Clock::time_point listenUntil,
                                          Clock::duration quiet, QString &)
{
    Impl &impl = *impl_;
    Clock::time_point until = listenUntil;
    const auto take = [&] {
        // Each arrival pushes the end of listening to at least `quiet` from now, and max() keeps
        // it from moving earlier. With an end at 50 ms and a quiet time of 20 ms, bytes taken at
        // 45 ms move it to 65 ms. A zero `quiet` leaves the end fixed.
        if (impl.takeArrived(dropped, Clock::now()) > 0 && quiet > Clock::duration::zero())
            until = std::max(until, Clock::now() + quiet);
    };
    take();
    // The controller answers only the frames it was sent, so all that can still come is on
    // the wire already: the listening waits for the replies due by its end, and no longer.
    while (!impl.wire.empty() && impl.nextArrival() <= until) {
        if (!sleepUntil(impl.nextArrival()))
            return ReadOutcome::Interrupted;
        take();
    }
    // Reached when the wire is empty or its next byte is due after `until`; such later bytes stay
    // queued for a later call.
    return ReadOutcome::TimedOut;
}

bool SimulatedLink::send(const QByteArray &frame, QString &)
{
    Impl &impl = *impl_;
    // The reply's timing runs from when the whole request has crossed the line, not from the call.
    const Clock::time_point requestEnd =
        impl.line.received(Clock::now(), static_cast<std::size_t>(frame.size()));
    // The controller does its work here, so a write has reached it before any byte of the reply is
    // due.
    const std::vector<SimReply> replies =
        impl.controller.receive(reinterpret_cast<const std::uint8_t *>(frame.constData()),
                                static_cast<std::size_t>(frame.size()));
    for (const SimReply &reply : replies) {
        // Replies leave the controller one after the other, never overtaking each other.
        const Clock::time_point start = impl.line.replyStart(
            requestEnd, std::chrono::milliseconds(reply.delayMs), reply.bytes.size());
        // An empty reply must not be queued: takeArrived() counts on a byte being there and would
        // read past the end.
        if (reply.bytes.empty())
            continue;
        impl.wire.push_back({start, QByteArray(reinterpret_cast<const char *>(reply.bytes.data()),
                                               static_cast<int>(reply.bytes.size()))});
    }
    return true;
}

ReadOutcome SimulatedLink::readSome(QByteArray &reply, Clock::time_point deadline, QString &)
{
    Impl &impl = *impl_;
    for (;;) {
        // A reply due after the deadline is late even when this thread wakes up later still.
        if (impl.takeArrived(reply, std::min(Clock::now(), deadline)) > 0)
            return ReadOutcome::Data;
        // Sleeps no longer than to the next byte or the deadline, whichever comes first.
        const Clock::time_point next =
            impl.wire.empty() ? deadline : std::min(deadline, impl.nextArrival());
        if (!sleepUntil(next))
            return ReadOutcome::Interrupted;
        // Being past the deadline is not enough to give up. With a deadline at 250 ms, a byte due
        // at 249 ms and a wake-up at 260 ms, the loop goes round once more and takes the byte; one
        // due at 251 ms stays on the wire and the read times out.
        if (Clock::now() >= deadline && (impl.wire.empty() || impl.nextArrival() > deadline))
            return ReadOutcome::TimedOut;
    }
}

// Resets the controller's input only; replies already in `wire` stay there until they are read or
// dropped.
void SimulatedLink::replyIncomplete()
{
    impl_->controller.resetInput();
}

std::vector<std::pair<QString, std::uint64_t>> SimulatedLink::peerCounters() const
{
    const SimCounters &counters = impl_->controller.counters();
    return {
        {QStringLiteral("requests"), counters.requests},
        {QStringLiteral("replies"), counters.replies},
        {QStringLiteral("malformed"), counters.malformed},
        {QStringLiteral("dropped"), counters.dropped},
        {QStringLiteral("shortened"), counters.shortened},
        {QStringLiteral("garbled"), counters.garbled},
        {QStringLiteral("corrupted"), counters.corrupted},
        {QStringLiteral("deadStation"), counters.deadStation},
        {QStringLiteral("writes"), counters.writes},
    };
}

std::vector<ServedRequest> SimulatedLink::takeServed()
{
    std::vector<ServedRequest> served;
    for (const SimServed &request : impl_->controller.takeServed()) {
        // The values are matched to ServedRequest's fields by position. Several neighbours share a
        // type, so a changed order there could still compile and mix them up.
        served.push_back({request.isWrite, request.station, request.space, request.group,
                          request.address, request.count, faultOf(request.injected),
                          request.builtLength, request.sentLength, request.corruptedElement});
    }
    return served;
}
