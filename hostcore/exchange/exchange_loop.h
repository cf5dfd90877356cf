// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_EXCHANGE_LOOP_H
#define JETTER_HOSTCORE_EXCHANGE_EXCHANGE_LOOP_H

// The host's exchange loop, on one thread:
//
//     request = ComCommunication()          null: nothing to send; wait the gap, ask again
//     drop and count stray input            what came since the last reply; after a reply
//                                           that timed out, what its link needs: a new
//                                           connection, a quiet late window
//                                           (exchange/late_replies.h)
//     send request->frame
//     read until expectedReplyLength bytes  or until the timeout; one read a wakeup, into a
//                                           buffer with room, so surplus bytes that came
//                                           with the reply make it a wrong length
//     result = DataCom(reply, bytes read)   0 bytes when nothing came
//     count result->spare, report, wait the gap
//
// A cycle is one pass over the tag list: it begins (beginCycle) before the first request
// once the writes and once-reads handed over before the loop are done, and ends
// (checkCycleEnd) when every tag has been finished once since, read well or given up. The
// driver's ComInfo cycleDone cannot serve: it counts the completions of every list, rises
// one completion late, and not at all while variables are being given up. Each tag's value
// is taken from the image as its read finishes well, with the time, and shown with its
// quality (exchange/quality_table.h). Every frame and result is counted for the variable in
// flight as well (exchange/variable_figures.h). The line's state (exchange/line_state.h)
// follows each exchange: a reply that times out makes its station silent, and every tag of
// that station stale at once, until each is read well again. A lost link is reported
// and opened again after a pause that grows until a good reply; SIGINT or SIGTERM ends the
// loop.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

#include "hostcore/driverapi/driver_library.h"
#include "hostcore/exchange/cycle_pacer.h"
#include "hostcore/exchange/exchange_observer.h"
#include "hostcore/exchange/exchange_summary.h"
#include "hostcore/exchange/late_replies.h"
#include "hostcore/exchange/line_state.h"
#include "hostcore/exchange/max_age.h"
#include "hostcore/exchange/reconnect_backoff.h"
#include "hostcore/exchange/tag_passes.h"
#include "hostcore/exchange/variable_figures.h"
#include "hostcore/links/link.h"
#include "hostcore/report/frame_trace.h"
#include "hostcore/report/host_report.h"
#include "hostcore/work/driver_lists.h"
#include "hostcore/work/host_tag.h"
#include "hostcore/work/pending_work.h"

struct LoopSettings {
    std::optional<int> cycles; // none: until interrupted
    // The wait for each reply, a pause after each exchange, the period from the start of a
    // cycle to the start of the next (0: back to back), the longest pause before a reopening.
    Clock::duration timeout = std::chrono::milliseconds(250);
    Clock::duration gap{0};
    Clock::duration interval{0};
    Clock::duration reconnectMax = std::chrono::seconds(5);
    std::optional<std::uint64_t> exchanges;    // stop after this many DataCom calls
    LineTiming line;                           // the serial line's timing, when it is known
    std::optional<Clock::duration> maxAge;     // none: three times the longest pass
    std::vector<ExchangeObserver *> observers; // not owned
    bool reportCycles = true; // false: cycles are counted, their values not read or shown
    // Each tag's station, in the tags' order, for a line of several (the driver's cyclic list
    // built with them, DriverLists::rebuild); empty: every tag is ComInfo's defaultStation's.
    std::vector<std::int32_t> tagStations;
};

class ExchangeLoop {
public:
    // The loop asks and answers the driver through `lists`, on this thread; `work` is the
    // program's own record of the writes and once-reads it handed over (empty for a program
    // that keeps its own books, as the gateway's write tracker does).
    ExchangeLoop(DriverLists &lists, Link &link, const std::vector<HostTag> &tags,
                 PendingWork &work, HostReport &report, FrameTrace *trace,
                 const LoopSettings &loop);

    ExchangeSummary run();

private:
    bool exchange(const RequestFrame &request); // false when interrupted
    // Before a send: drops stray input and, after trouble, opens a TCP connection anew or
    // waits for a quiet late window. False when interrupted.
    bool prepareLine();
    bool dropStrayInput(Clock::time_point listenUntil, Clock::duration quiet);
    bool reopenAfterTimeout(); // false when interrupted
    void replyTimedOut(const RequestFrame &request, int got, Clock::duration timeout);
    void strayReply(const QByteArray &reply);
    // Reads until the reply is complete or `deadline` (the send's time plus the timeout).
    ReadOutcome receive(int expectedLength, QByteArray &reply, Clock::time_point deadline,
                        QString &error);
    void countResult(const ExchangeResult &result, VariableFigures *figures, int inFlight,
                     Clock::time_point doneAt, WallClock::time_point answeredAt);
    void handleEnded(const EndedInCall &ended);
    // The read of the tag at `index` finished at `now` (`at` on the wall clock).
    void tagFinished(int index, bool good, Clock::time_point now, WallClock::time_point at);
    bool cycleDue();
    bool beginCycle(Clock::time_point now); // false when interrupted
    void checkCycleEnd();
    std::vector<TagReading> tagReadings() const;
    // Null for a cyclic entry that is no tag; sets inFlightTag_.
    VariableFigures *figuresOf(const VarInfo &var);
    bool nothingLeft() const;
    std::int32_t stationOf(std::size_t tag) const;
    bool reopenLink(); // false when interrupted
    void linkLost(const QString &error);
    void linkEvent(const QString &message); // to the report and the trace
    void lineChanged();
    // Tells the observers of every tag whose quality is no longer the one they were told.
    void tagsChanged();
    // Runs tagsChanged once a value's maximum age may have passed.
    void checkAges(Clock::time_point now);
    // Waits until `until`, checking the values' ages on the way; false when interrupted.
    bool waitUntil(Clock::time_point until);
    // The values the image holds, valid until the next call.
    const std::vector<std::int32_t> &readImage(std::int32_t dataType, const QString &addressText,
                                               std::int32_t count);
    // `whole`: GetRegisterData writes every byte of the read (a tag inside the image).
    void readImageInto(std::int32_t dataType, const QString &addressText, std::int32_t count,
                       std::vector<std::int32_t> &values, bool whole = false);

    DriverLists &lists_;
    const DriverApi &api_;
    ComInfo &settings_;
    Link &link_;
    const std::vector<HostTag> &tags_;
    PendingWork &work_;
    HostReport &report_;
    FrameTrace *trace_;
    LoopSettings loop_;
    CyclePacer pacer_; // told of every cycle end by checkCycleEnd, before the observers
    ReconnectBackoff backoff_;
    LateReplyGuard guard_;
    LineState line_;
    MaxAge maxAge_;
    ExchangeSummary summary_;
    TagPasses passes_;
    std::vector<ValueQuality> told_; // each tag's quality as the observers know it
    Clock::time_point nextAgeCheck_ = Clock::time_point::max();
    bool readInDoubt_ = false; // a frame of the variable in flight came in doubt
    int lastStation_ = -1;     // the station of the last request sent
    bool startUpDone_ = false; // the first writes and once-reads are done
    QByteArray reply_;
    QByteArray imageBytes_;                 // readImage's, kept from call to call
    std::vector<std::int32_t> imageValues_; // likewise
    std::vector<std::int32_t> tagValues_;   // a tag's, swapped with its last ones at each read
    const QString noName_;                  // GetRegisterData's unused name
    std::vector<char> wholeReads_;          // per tag: readImageInto's `whole`
    int inFlightTag_ = -1;                  // the tag of the read in flight, -1: none
    bool stopping_ = false;
};

#endif
