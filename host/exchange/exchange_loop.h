#ifndef JETTER_HOST_EXCHANGE_EXCHANGE_LOOP_H
#define JETTER_HOST_EXCHANGE_EXCHANGE_LOOP_H

// The host's exchange loop, on one thread:
//
//     request = ComCommunication()          null: nothing to send; wait the gap, ask again
//     drop and count stray input            what came since the last reply; after a late
//                                           reply, what comes within one timeout more
//     send request->frame
//     read until expectedReplyLength bytes  or until the timeout; one read a wakeup, into a
//                                           buffer with room, so surplus bytes that came
//                                           with the reply make it a wrong length
//     result = DataCom(reply, bytes read)   0 bytes when nothing came
//     count result->spare, report, wait the gap
//
// A cycle ends when the driver sets ComInfo cycleDone (its cyclic list went round, or it
// found nothing to do). The loop sets the field back to 0 to see the next end, and counts a
// cycle only when it began with the start-up writes and once-reads done. A failed reply
// restarts the driver's count, so against a controller that keeps failing cycleDone would
// never come: after a failure the loop also ends the cycle itself once every tag has been
// finished, read or given up, since the last end. A lost link is
// reported and opened again after a pause that grows until a good reply; SIGINT or SIGTERM
// ends the loop.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

#include "driverapi/driver_library.h"
#include "driverapi/host_tag.h"
#include "driverapi/pending_work.h"
#include "exchange/cycle_pacer.h"
#include "exchange/exchange_observer.h"
#include "exchange/exchange_summary.h"
#include "exchange/reconnect_backoff.h"
#include "links/link.h"
#include "report/frame_trace.h"
#include "report/host_report.h"

struct LoopSettings {
    std::optional<int> cycles; // none: until interrupted
    // The wait for each reply, a pause after each exchange, the period from the start of a
    // cycle to the start of the next (0: back to back), the longest pause before a reopening.
    Clock::duration timeout = std::chrono::milliseconds(250);
    Clock::duration gap{0};
    Clock::duration interval{0};
    Clock::duration reconnectMax = std::chrono::seconds(5);
    std::optional<std::uint64_t> exchanges;    // stop after this many DataCom calls
    std::vector<ExchangeObserver *> observers; // not owned
    bool reportCycles = true; // false: cycles are counted, their values not read or shown
};

class ExchangeLoop {
public:
    ExchangeLoop(const DriverApi &api, ComInfo &settings, Link &link,
                 const std::vector<HostTag> &tags, PendingWork &work, HostReport &report,
                 FrameTrace *trace, const LoopSettings &loop);

    ExchangeSummary run();

private:
    bool exchange(const RequestFrame &request); // false when interrupted
    bool dropStrayInput();                      // false when interrupted
    ReadOutcome receive(int expectedLength, QByteArray &reply, QString &error);
    void countResult(const VarInfo &result);
    void handleOnceReadReports();
    void dropWorkAfterGiveUp(std::int32_t station);
    void noteTagFinished(const VarInfo &result, bool good);
    bool cycleEnded();
    void checkCycleEnd();
    bool nothingLeft() const;
    bool reopenLink(); // false when interrupted
    void linkLost(const QString &error);
    void linkEvent(const QString &message); // to the report and the trace
    std::vector<std::int32_t> readImage(std::int32_t dataType, const QString &addressText,
                                        std::int32_t count);

    const DriverApi &api_;
    ComInfo &settings_;
    Link &link_;
    const std::vector<HostTag> &tags_;
    PendingWork &work_;
    HostReport &report_;
    FrameTrace *trace_;
    LoopSettings loop_;
    CyclePacer pacer_; // among the observers, so that it hears of every cycle end
    ReconnectBackoff backoff_;
    ExchangeSummary summary_;
    bool cycleBeganIdle_ = false;
    // The distinct names of the variables finished since the cycle's end: the tags' names
    // by their index, found without an allocation, and any other name apart.
    QHash<QString, int> tagIndex_;
    std::vector<char> tagFinished_;
    std::size_t tagsFinished_ = 0;
    QSet<QString> otherNamesFinished_;
    QByteArray reply_;
    Clock::time_point listenUntil_; // after a late reply: the end of the listening for it
    bool failureInCycle_ = false;
    bool stopping_ = false;
};

#endif
