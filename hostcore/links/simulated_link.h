// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_LINKS_SIMULATED_LINK_H
#define JETTER_HOSTCORE_LINKS_SIMULATED_LINK_H

// The built-in simulated controller, as if on a wire: a frame sent goes into the controller
// at once, and each reply it gives arrives after its delay. A reply that comes later than the
// loop waited stays on the "wire" and is dropped before the next send, as on a real link.
// With a line (a baud rate) the request first takes its time on the line, the reply starts
// after the turnaround and its bytes arrive one by one at the line's pace.
//
// This is the one link that holds the simulated controller (sim/): its header names nothing
// of it, so that nothing else depends on the simulator.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "hostcore/driverapi/wire_framing.h"
#include "hostcore/links/link.h"
#include "hostcore/links/link_settings.h"

// What befell the reply to one request.
enum class InjectedFault { None, Dropped, Shortened, Garbled, DeadStation, Corrupted, Silenced };

// The station of a delimited request: its frames name none.
constexpr int kNoStationServed = -1;

// One well-formed request as the controller served it, for a checker that compares what the
// host saw with what was injected.
struct ServedRequest {
    bool isWrite = false;
    int station = kNoStationServed;
    int space = 0; // the data type (length-prefixed) or the lowest type of the delimited space
    int group = 0; // 0 bit, 1 short word, 2 long word
    std::uint32_t address = 0;
    std::uint32_t count = 0; // reads: elements asked for; writes: elements written
    InjectedFault injected = InjectedFault::None;
    std::size_t builtLength = 0;      // the reply as built, before any fault
    std::size_t sentLength = 0;       // what went out: 0 when nothing did
    std::size_t corruptedElement = 0; // Corrupted: the element of the reply whose value changed
};

class SimulatedLink : public Link {
public:
    // The controller speaks `framing`; with `link.serialLine` it keeps the line's timing.
    SimulatedLink(const LinkSettings &link, WireFraming framing);
    ~SimulatedLink() override;
    SimulatedLink(const SimulatedLink &) = delete;
    SimulatedLink &operator=(const SimulatedLink &) = delete;

    QString description() const override;
    bool isOpen() const override { return true; }
    bool open(QString &) override { return true; }
    ReadOutcome dropStrayInput(QByteArray &dropped, Clock::time_point listenUntil,
                               Clock::duration quiet, QString &error) override;
    bool send(const QByteArray &frame, QString &error) override;
    ReadOutcome readSome(QByteArray &reply, Clock::time_point deadline, QString &error) override;
    void replyIncomplete() override;
    std::vector<std::pair<QString, std::uint64_t>> peerCounters() const override;

    // What the controller served since the last call (with BuiltInController::recordServed).
    std::vector<ServedRequest> takeServed();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

#endif
