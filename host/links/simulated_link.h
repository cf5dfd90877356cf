// SPDX-License-Identifier: MIT
#ifndef JETTER_HOST_LINKS_SIMULATED_LINK_H
#define JETTER_HOST_LINKS_SIMULATED_LINK_H

// The built-in simulated controller, as if on a wire: a frame sent goes into the controller
// at once, and each reply it gives arrives after its delay. A reply that comes later than the
// loop waited stays on the "wire" and is dropped before the next send, as on a real link.
// With a line (a baud rate) the request first takes its time on the line, the reply starts
// after the turnaround and its bytes arrive one by one at the line's pace (sim/line_timing.h).

#include <deque>

#include "links/link.h"
#include "sim/line_timing.h"
#include "sim/simulated_controller.h"

class SimulatedLink : public Link {
public:
    explicit SimulatedLink(const SimOptions &options, const SimLineSettings &line = {});

    QString description() const override;
    bool isOpen() const override { return true; }
    bool open(QString &) override { return true; }
    ReadOutcome dropStrayInput(QByteArray &dropped, Clock::time_point listenUntil,
                               Clock::duration quiet, QString &error) override;
    bool send(const QByteArray &frame, QString &error) override;
    ReadOutcome readSome(QByteArray &reply, Clock::time_point deadline, QString &error) override;
    void replyIncomplete() override;
    std::vector<std::pair<QString, std::uint64_t>> peerCounters() const override;

    // What the controller served since the last call (with SimOptions::recordServed).
    std::vector<SimServed> takeServed() { return controller_.takeServed(); }

private:
    struct InFlight {
        Clock::time_point start; // byte k has arrived at line_.byteDue(start, k)
        QByteArray bytes;
        int taken = 0; // the bytes that have arrived and were handed on
    };

    // When the next byte on the wire arrives; the wire must not be empty.
    Clock::time_point nextArrival() const;
    // Moves every byte that arrived by `until` into `into`; the number of bytes moved.
    std::size_t takeArrived(QByteArray &into, Clock::time_point until);

    SimController controller_;
    SimLine line_;
    std::deque<InFlight> wire_;
};

#endif
