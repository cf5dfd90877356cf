// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_LATE_REPLIES_H
#define JETTER_HOSTCORE_EXCHANGE_LATE_REPLIES_H

// What keeps a reply that comes after its time from being taken for another request's. The
// wire variants carry no transaction number and replies of one length look alike, so only
// the link and the timing can tell them apart. After trouble (a reply that timed out, or
// stray bytes before a send) the next send waits for what its link needs:
//
//   TCP, line not timed   listen one timeout on the connection, close it, open a new one:
//                         a late reply dies with the old one
//   TCP to a timed line,  (TCP: close, open a new one, as above, then) a quiet late window;
//   serial, built-in      send; every value read is uncertain until the next quiet late
//                         window, before the next send, has passed
//
// A quiet late window ends once the line has been quiet for 3 x the reply timeout (and the
// RS-485 delays of one exchange): a late reply that comes meanwhile is dropped. A late reply that
// comes after the first window can only be taken for the one exchange that follows it, whose value
// is uncertain; the second window finds the reply it displaced. On a line whose baud rate is known
// (timed), a reply that completes sooner than its request's and its own bytes could have crossed
// the line is stray while the line is in doubt: it answers an earlier request. In RS-485 mode the
// delays before and after the request are part of that time. Stray bytes double the reply timeout
// of the station whose reply timed out last, up to 10 x the configured one; 100 good replies in
// time in a row bring it back.
//
// Used by the exchange loop's thread only.

#include <map>

#include "hostcore/exchange/interruptible_wait.h"

// The serial line's timing, where it is known: the baud rate given for the line (--baud, or
// baud in the gateway's [link]), 0 when it is not; and the time that RS-485 mode's delays
// before and after each request add to every exchange.
struct LineTiming {
    int baud = 0;
    int bitsPerCharacter = 10;
    Clock::duration rs485Delays{0};
};

class LateReplyGuard {
public:
    // `reopens`: the link is a TCP connection, closed and opened again after a timeout.
    LateReplyGuard(Clock::duration timeout, bool reopens, const LineTiming &timing);

    Clock::duration timeoutFor(int station) const;
    // 3 x the reply timeout of the station whose trouble came last, and the RS-485 delays.
    Clock::duration lateWindow() const;

    // What an exchange's reply was.
    void answeredInTime(int station);
    void timedOut(int station);
    // Bytes that answer no request in flight were dropped: they belong to the station whose
    // reply timed out last (or was in flight).
    void strayBytes(int station);

    // Before the next send, after trouble: close and open a TCP connection again, listening
    // on the old one first for this long (zero: do not); wait for a quiet late window.
    bool reopenFirst() const { return pending_ && reopens_; }
    Clock::duration listenBeforeReopen() const;
    bool quietFirst() const { return quiet() && (pending_ || doubt_); }
    // A quiet late window passed without a byte: after an exchange in doubt, the doubt is over.
    void quietWindowPassed();
    void sending()
    {
        pending_ = false;
        exchangedInDoubt_ = doubt_;
    }

    // A value read now is uncertain: the line is in doubt.
    bool inDoubt() const { return doubt_; }
    // On a timed line in doubt: a reply of `replyBytes` to `requestBytes` that completed
    // `elapsed` after its send began came sooner than the line lets it.
    bool tooSoon(Clock::duration elapsed, int requestBytes, int replyBytes) const;

    bool timed() const { return timing_.baud > 0; }
    int factor(int station) const; // the reply timeout over the configured one: 1 to 10

private:
    struct Station {
        int factor = 1;
        int goodInTime = 0;
    };

    void trouble(int station);
    // The link waits for quiet late windows: a line, or TCP to a timed one, whose converter
    // may forward a late reply into the next connection.
    bool quiet() const { return !reopens_ || timed(); }

    Clock::duration timeout_;
    bool reopens_;
    LineTiming timing_;
    std::map<int, Station> stations_;
    int troubleStation_ = -1;
    bool pending_ = false;          // trouble, and no send since
    bool doubt_ = false;            // trouble, and no quiet window since an exchange after it
    bool exchangedInDoubt_ = false; // a send since the last trouble
};

#endif
