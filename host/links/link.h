#ifndef JETTER_HOST_LINKS_LINK_H
#define JETTER_HOST_LINKS_LINK_H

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

#include "exchange/interruptible_wait.h"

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

    // Takes away whatever arrived since the last exchange ended (a reply that came too
    // late) so it is not taken for the next reply; returns the bytes taken.
    virtual QByteArray takeStaleInput() = 0;

    // Sends all of `frame`; false with `error` set when the link was lost.
    virtual bool send(const QByteArray &frame, QString &error) = 0;

    // Waits for bytes until the deadline; appends what one wakeup brought.
    virtual ReadOutcome readSome(QByteArray &reply, Clock::time_point deadline, QString &error) = 0;

    // The last reply was incomplete when the loop gave up waiting for it.
    virtual void replyIncomplete() {}

    // After a readSome that answered Lost: the other side had closed the link before the
    // last frame was sent, as far as the link can tell (a link that does not look for that
    // before each send finds it only by the receive after it). The frame reached nobody.
    virtual bool lostBeforeSend() const { return false; }

    // Counters of the far side, where the link can see them, for the summary.
    virtual std::vector<std::pair<QString, std::uint64_t>> peerCounters() const { return {}; }
};

#endif
