// SPDX-License-Identifier: MIT
#include "links/simulated_link.h"

#include <algorithm>

SimulatedLink::SimulatedLink(const SimOptions &options, const SimLineSettings &line)
    : controller_(options), line_(line)
{
}

QString SimulatedLink::description() const
{
    if (!line_.emulated())
        return QStringLiteral("the built-in simulated controller");
    const SimLineSettings &line = line_.settings();
    const char parity = line.parity == SimParity::None   ? 'N'
                        : line.parity == SimParity::Even ? 'E'
                                                         : 'O';
    return QStringLiteral("the built-in simulated controller on a %1 baud %2%3%4 line")
        .arg(line.baud)
        .arg(line.dataBits)
        .arg(QLatin1Char(parity))
        .arg(line.stopBits);
}

// front.taken doubles as the index of the first byte not yet handed on: with three bytes taken,
// the answer is the due time of byte 3, counted from that reply's start.
Clock::time_point SimulatedLink::nextArrival() const
{
    const InFlight &front = wire_.front();
    return line_.byteDue(front.start, static_cast<std::size_t>(front.taken));
}

std::size_t SimulatedLink::takeArrived(QByteArray &into, Clock::time_point until)
{
    std::size_t moved = 0;
    // Replies are emptied strictly from the front. One that still has bytes to come keeps its
    // place, and its next byte is due after `until`, which ends the loop.
    while (!wire_.empty() && nextArrival() <= until) {
        InFlight &front = wire_.front();
        // The loop condition has shown that byte front.taken is due, so the count starts one past
        // it. With taken = 2 and bytes 2 to 4 due, arrived runs from 3 to 5 and three bytes are
        // moved.
        int arrived = front.taken + 1;
        while (arrived < front.bytes.size() &&
               line_.byteDue(front.start, static_cast<std::size_t>(arrived)) <= until)
            ++arrived;
        into.append(front.bytes.constData() + front.taken, arrived - front.taken);
        moved += static_cast<std::size_t>(arrived - front.taken);
        front.taken = arrived;
        // A used-up reply has to go at once, or nextArrival would ask for a byte beyond its end.
        // The reference `front` is dead after this.
        if (front.taken == front.bytes.size())
            wire_.pop_front();
    }
    return moved;
}

ReadOutcome SimulatedLink::dropStrayInput(QByteArray &dropped, Clock::time_point listenUntil,
                                          Clock::duration quiet, QString &)
{
    Clock::time_point until = listenUntil;
    const auto take = [&] {
        // Each batch of bytes pushes the end to `quiet` from now, but never brings it forward.
        // With an end at 100 ms and a quiet time of 20 ms, bytes taken at 90 move it to 110, while
        // bytes taken at 50 leave it at 100.
        if (takeArrived(dropped, Clock::now()) > 0 && quiet > Clock::duration::zero())
            until = std::max(until, Clock::now() + quiet);
    };
    // Taken once before the loop, so bytes that are already due are dropped even when listenUntil
    // has passed.
    take();
    // The controller answers only the frames it was sent, so all that can still come is on
    // the wire already: the listening waits for the replies due by its end, and no longer.
    while (!wire_.empty() && nextArrival() <= until) {
        // What was dropped before the signal stays in `dropped` for the caller.
        if (!sleepUntil(nextArrival()))
            return ReadOutcome::Interrupted;
        take();
    }
    return ReadOutcome::TimedOut;
}

bool SimulatedLink::send(const QByteArray &frame, QString &)
{
    const Clock::time_point requestEnd =
        line_.received(Clock::now(), static_cast<std::size_t>(frame.size()));
    // The controller works on the frame immediately; the request's time on the line only shifts
    // when the replies are due.
    const std::vector<SimReply> replies =
        controller_.receive(reinterpret_cast<const std::uint8_t *>(frame.constData()),
                            static_cast<std::size_t>(frame.size()));
    for (const SimReply &reply : replies) {
        // Replies leave the controller one after the other, never overtaking each other.
        const Clock::time_point start = line_.replyStart(
            requestEnd, std::chrono::milliseconds(reply.delayMs), reply.bytes.size());
        // An empty reply has no byte that could arrive, and nextArrival relies on every entry of
        // wire_ having one left. Its replyStart call has been made all the same.
        if (reply.bytes.empty())
            continue;
        wire_.push_back({start, QByteArray(reinterpret_cast<const char *>(reply.bytes.data()),
                                           static_cast<int>(reply.bytes.size()))});
    }
    return true;
}

ReadOutcome SimulatedLink::readSome(QByteArray &reply, Clock::time_point deadline, QString &)
{
    for (;;) {
        // A reply due after the deadline is late even when this thread wakes up later still.
        if (takeArrived(reply, std::min(Clock::now(), deadline)) > 0)
            return ReadOutcome::Data;
        const Clock::time_point next = wire_.empty() ? deadline : std::min(deadline, nextArrival());
        if (!sleepUntil(next))
            return ReadOutcome::Interrupted;
        // Waking late is not a timeout by itself. With a deadline at 100 ms, a byte due at 98 and
        // a wake-up at 105, the loop goes round once more and takeArrived picks the byte up.
        if (Clock::now() >= deadline && (wire_.empty() || nextArrival() > deadline))
            return ReadOutcome::TimedOut;
    }
}

void SimulatedLink::replyIncomplete()
{
    // Only the controller's input is reset. Bytes still in wire_ stay there for the next
    // dropStrayInput or readSome.
    controller_.resetInput();
}

std::vector<std::pair<QString, std::uint64_t>> SimulatedLink::peerCounters() const
{
    const SimCounters &counters = controller_.counters();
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
