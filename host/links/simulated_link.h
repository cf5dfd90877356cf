// SPDX-License-Identifier: MIT
#ifndef JETTER_HOST_LINKS_SIMULATED_LINK_H
#define JETTER_HOST_LINKS_SIMULATED_LINK_H

// The built-in simulated controller, as if on a wire: a frame sent goes into the controller
// at once, and each reply it gives arrives after its delay. A reply that comes later than the
// loop waited stays on the "wire" and is dropped before the next send, as on a real link.

#include <deque>

#include "links/link.h"
#include "sim/simulated_controller.h"

class SimulatedLink : public Link {
public:
    explicit SimulatedLink(const SimOptions &options);

    QString description() const override;
    bool isOpen() const override { return true; }
    bool open(QString &) override { return true; }
    ReadOutcome dropStrayInput(QByteArray &dropped, Clock::time_point listenUntil,
                               QString &error) override;
    bool send(const QByteArray &frame, QString &error) override;
    ReadOutcome readSome(QByteArray &reply, Clock::time_point deadline, QString &error) override;
    void replyIncomplete() override;
    std::vector<std::pair<QString, std::uint64_t>> peerCounters() const override;

    // What the controller served since the last call (with SimOptions::recordServed).
    std::vector<SimServed> takeServed() { return controller_.takeServed(); }

private:
    struct InFlight {
        Clock::time_point arrival;
        QByteArray bytes;
    };

    // Moves every reply that arrived by `until` into `into`; the number of bytes moved.
    std::size_t takeArrived(QByteArray &into, Clock::time_point until);

    SimController controller_;
    std::deque<InFlight> wire_;
};

#endif
