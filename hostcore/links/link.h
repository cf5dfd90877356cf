// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_LINKS_LINK_H
#define JETTER_HOSTCORE_LINKS_LINK_H

// The host's link to a controller: bytes out, bytes in. The driver never sees it; the
// exchange loop moves the driver's frames over it and hands back what arrived.
//
// One link is used by one thread. Reads append what arrived in one wakeup and return, so the
// loop decides when a reply is complete; nothing here waits longer than the deadline given.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "hostcore/exchange/interruptible_wait.h"

// Bytes a link takes in one read: more than any reply the driver expects.
constexpr std::size_t kReadChunk = 4096;

enum class ReadOutcome {
    Data,        // some bytes were appended
    TimedOut,    // the deadline passed first
    Lost,        // the connection or device went away; the link is closed
    Interrupted, // SIGINT or SIGTERM
};

class Link {
public:
    virtual ~Link() = default;

    // For messages: "TCP 127.0.0.1:5020", "serial /dev/ttyUSB0 9600 8N1", ...
    virtual QString description() const = 0;

    virtual bool isOpen() const = 0;
    // Opens the link, or opens it again after it was lost; false with `error` set.
    virtual bool open(QString &error) = 0;
    // The last open failed because the device refuses what the settings ask of it (a serial
    // device without RS-485 mode): opening it again will not help.
    virtual bool refusedSettings() const { return false; }
    // A connection that is closed and opened again after a reply timed out, so that a late
    // reply dies with it (TCP).
    virtual bool reopensAfterTimeout() const { return false; }
    // Closes the link on purpose, to open it again.
    virtual void close() {}

    // Before a send: takes away the input that arrived since the last reply was collected
    // and, until `listenUntil`, whatever else arrives (a reply that came after its time, a
    // stray byte), so that none of it is taken for the next reply. With `quiet` above zero
    // the listening lasts until the line has been quiet that long after the last byte, and
    // at least until `listenUntil`. Appends what it took to `dropped`. Lost when the link
    // went away (it is closed then), Interrupted on SIGINT or SIGTERM, TimedOut otherwise; a
    // `listenUntil` already past, without `quiet`, only takes what is there.
    virtual ReadOutcome dropStrayInput(QByteArray &dropped, Clock::time_point listenUntil,
                                       Clock::duration quiet, QString &error) = 0;

    // Sends all of `frame`; false with `error` set when the link was lost.
    virtual bool send(const QByteArray &frame, QString &error) = 0;

    // Waits for bytes until the deadline; appends what one wakeup brought.
    virtual ReadOutcome readSome(QByteArray &reply, Clock::time_point deadline, QString &error) = 0;

    // The last reply was incomplete when the loop gave up waiting for it.
    virtual void replyIncomplete() {}

    // Counters of the far side, where the link can see them, for the summary.
    virtual std::vector<std::pair<QString, std::uint64_t>> peerCounters() const { return {}; }
};

// The listening of dropStrayInput over `link`'s readSome: until `listenUntil`, and with
// `quiet` until the line has been quiet that long after the last byte.
ReadOutcome listenUntilQuiet(Link &link, QByteArray &dropped, Clock::time_point listenUntil,
                             Clock::duration quiet, QString &error);

#endif
