// SPDX-License-Identifier: MIT
#ifndef JETTER_HOST_EXCHANGE_LATE_REPLIES_H
#define JETTER_HOST_EXCHANGE_LATE_REPLIES_H

// What keeps a reply that comes after its time from being taken for another request's. The
// wire variants carry no transaction number and replies of one length look alike, so only
// the link and the timing can tell them apart. After trouble (a reply that timed out, or
// stray bytes before a send) the next send waits for what its link needs:
//
//   reply timed out
//     TCP, line not timed:  listen one timeout on the connection, close it, open a new one
//     TCP, line timed:      close, open a new one, then a quiet late window on it
//     serial, built-in:     a quiet late window
//   send ... every value read until one late window after this send is uncertain
//
// A quiet late window ends once the line has been quiet for 3 x the reply timeout: a late
// reply that comes meanwhile is dropped, whatever opened its window. On a line whose baud
// rate is known (timed), a reply that completes sooner than its request's and its own bytes
// could have crossed the line is stray while the line is in doubt: it answers an earlier
// request. Stray bytes double the reply timeout of the station whose reply timed out last, up
// to 10 x the configured one; 100 good replies in time in a row bring it back.
//
// Used by the exchange loop's thread only.

#include <map>

#include "exchange/interruptible_wait.h"

// The serial line's timing, where it is known: the baud rate given for the line (--baud, or
// baud in the gateway's [link]), 0 when it is not.
struct LineTiming {
    int baud = 0;
    int bitsPerCharacter = 10;
};

class LateReplyGuard {
public:
    // `reopens`: the link is a TCP connection, closed and opened again after a timeout.
    LateReplyGuard(Clock::duration timeout, bool reopens, const LineTiming &timing);

    Clock::duration timeoutFor(int station) const;
    // 3 x the reply timeout of the station whose trouble came last.
    Clock::duration lateWindow() const;

    // What an exchange's reply was.
    void answeredInTime(int station);
    void timedOut(int station);
    // Bytes that answer no request in flight were dropped: they belong to the station whose
    // reply timed out last (or was in flight).
    void strayBytes(int station);

    // Before the next send, after trouble: close and open a TCP connection again; listen on
    // the old one first for this long (zero: do not); wait for a quiet window.
    bool reopenFirst() const { return pending_ && reopens_; }
    Clock::duration listenBeforeReopen() const;
    bool quietFirst() const { return pending_ && (!reopens_ || timed()); }
    // The send after trouble starts the last late window of doubt.
    void sending(Clock::time_point at);

    // A value read at `at` is uncertain: the line is in doubt.
    bool inDoubt(Clock::time_point at) const;
    // On a timed line in doubt: a reply of `replyBytes` to `requestBytes` that completed
    // `elapsed` after its send began came sooner than the line lets it.
    bool tooSoon(Clock::duration elapsed, int requestBytes, int replyBytes,
                 Clock::time_point at) const;

    bool timed() const { return timing_.baud > 0; }
    int factor(int station) const; // the reply timeout over the configured one: 1 to 10

private:
    struct Station {
        int factor = 1;
        int goodInTime = 0;
    };

    void trouble(int station);

    Clock::duration timeout_;
    bool reopens_;
    LineTiming timing_;
    std::map<int, Station> stations_;
    int troubleStation_ = -1;
    bool pending_ = false; // trouble, and no send since
    bool doubt_ = false;
    Clock::time_point doubtEnds_; // with doubt_ and not pending_
};

#endif
