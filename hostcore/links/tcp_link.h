// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_LINKS_TCP_LINK_H
#define JETTER_HOSTCORE_LINKS_TCP_LINK_H

// A controller behind a serial-to-Ethernet gateway, or jetter-sim: a TCP connection that
// carries the frames as they are, without any framing of its own.
//
// Once connected the socket blocks, with a send timeout and a receive timeout set on it, so
// an exchange whose reply comes in one piece costs three system calls: a receive that does
// not wait (the drain before the send, which finds nothing), the send and the receive. The
// receive timeout is set again only when the time left differs from it (a reply in pieces).
// The drain also finds a connection that was closed while the loop was idle, before the
// frame goes out. Listening after a late reply polls the socket beside the interrupt pipe.
// After a reply timed out the exchange loop closes the connection and opens a new one, so
// that a late reply dies with the old one.

#include <sys/types.h>

#include "hostcore/links/file_descriptor.h"
#include "hostcore/links/link.h"

class TcpLink final : public Link {
public:
    TcpLink(const QString &host, std::uint16_t port) : host_(host), port_(port) {}

    ~TcpLink() override;

    QString description() const override;
    bool isOpen() const override { return socket_.isOpen(); }
    bool open(QString &error) override;
    bool reopensAfterTimeout() const override { return true; }
    void close() override { closeSocket(); }
    ReadOutcome dropStrayInput(QByteArray &dropped, Clock::time_point listenUntil,
                               Clock::duration quiet, QString &error) override;
    bool send(const QByteArray &frame, QString &error) override;
    ReadOutcome readSome(QByteArray &reply, Clock::time_point deadline, QString &error) override;

private:
    void closeSocket();
    // Open, and no SIGINT or SIGTERM came (an interrupt shuts the socket down, so that it
    // would look closed).
    bool readable() const { return isOpen() && !interruptRequested(); }
    // Why not: Lost when closed, else Interrupted.
    ReadOutcome unreadable(QString &error) const;
    // Closes the socket after a receive that found it closed (0) or failed; Lost.
    ReadOutcome lost(ssize_t got, int failure, QString &error);
    bool setReceiveTimeout(Clock::duration left); // false when setting it failed

    QString host_;
    std::uint16_t port_;
    FileDescriptor socket_;
    std::int64_t receiveTimeoutUs_ = -1; // as set on the socket; -1 not yet
};

#endif
