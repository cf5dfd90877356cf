// SPDX-License-Identifier: MIT
#include "links/simulated_link.h"

#include <algorithm>

SimulatedLink::SimulatedLink(const SimOptions &options) : controller_(options) {}

QString SimulatedLink::description() const
{
    return QStringLiteral("the built-in simulated controller");
}

std::size_t SimulatedLink::takeArrived(QByteArray &into, Clock::time_point until)
{
    std::size_t moved = 0;
    while (!wire_.empty() && wire_.front().arrival <= until) {
        into.append(wire_.front().bytes);
        moved += static_cast<std::size_t>(wire_.front().bytes.size());
        wire_.pop_front();
    }
    return moved;
}

ReadOutcome SimulatedLink::dropStrayInput(QByteArray &dropped, Clock::time_point listenUntil,
                                          QString &)
{
    takeArrived(dropped, Clock::now());
    // The controller answers only the frames it was sent, so all that can still come is on
    // the wire already: the listening waits for the replies due by its end, and no longer.
    while (!wire_.empty() && wire_.front().arrival <= listenUntil) {
        if (!sleepUntil(wire_.front().arrival))
            return ReadOutcome::Interrupted;
        takeArrived(dropped, Clock::now());
    }
    return ReadOutcome::TimedOut;
}

bool SimulatedLink::send(const QByteArray &frame, QString &)
{
    const Clock::time_point sent = Clock::now();
    const std::vector<SimReply> replies =
        controller_.receive(reinterpret_cast<const std::uint8_t *>(frame.constData()),
                            static_cast<std::size_t>(frame.size()));
    for (const SimReply &reply : replies) {
        // Replies leave the controller one after the other, never overtaking each other.
        Clock::time_point arrival = sent + std::chrono::milliseconds(reply.delayMs);
        if (!wire_.empty() && wire_.back().arrival > arrival)
            arrival = wire_.back().arrival;
        wire_.push_back({arrival, QByteArray(reinterpret_cast<const char *>(reply.bytes.data()),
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
        const Clock::time_point next =
            wire_.empty() ? deadline : std::min(deadline, wire_.front().arrival);
        if (!sleepUntil(next))
            return ReadOutcome::Interrupted;
        if (Clock::now() >= deadline && (wire_.empty() || wire_.front().arrival > deadline))
            return ReadOutcome::TimedOut;
    }
}

void SimulatedLink::replyIncomplete()
{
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
