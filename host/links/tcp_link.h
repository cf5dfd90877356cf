#ifndef JETTER_HOST_LINKS_TCP_LINK_H
#define JETTER_HOST_LINKS_TCP_LINK_H

// A controller behind a serial-to-Ethernet gateway, or jetter-sim: a TCP connection that
// carries the frames as they are, without any framing of its own.
//
// Once connected the socket blocks, with a send timeout and a receive timeout set on it, so
// an exchange whose reply comes in one piece costs two system calls: a send and a receive.
// The receive timeout is set again only when the time left differs from it (a reply in
// pieces). Input is drained before a send only after an exchange that did not end with
// exactly the reply expected (a timeout, a short or long reply, an any-length reply); a
// reply of the right length leaves nothing behind that is due. A connection closed in
// between is then found by the receive after the send, with no byte of the reply, and
// lostBeforeSend() says so.

#include "links/file_descriptor.h"
#include "links/link.h"

class TcpLink : public Link {
public:
    TcpLink(const QString &host, std::uint16_t port) : host_(host), port_(port) {}

    ~TcpLink() override;

    QString description() const override;
    bool isOpen() const override { return socket_.isOpen(); }
    bool open(QString &error) override;
    QByteArray takeStaleInput() override;
    bool send(const QByteArray &frame, QString &error) override;
    ReadOutcome readSome(QByteArray &reply, Clock::time_point deadline, QString &error) override;
    void replyIncomplete() override { mayHoldLateInput_ = true; }
    bool lostBeforeSend() const override { return lostBeforeSend_; }

private:
    void closeSocket();
    bool setReceiveTimeout(Clock::duration left); // false when setting it failed

    QString host_;
    std::uint16_t port_;
    FileDescriptor socket_;
    std::int64_t receiveTimeoutUs_ = -1; // as set on the socket; -1 not yet
    bool mayHoldLateInput_ = true;
    bool drainSkipped_ = false;   // takeStaleInput before the last send did not look
    bool lostBeforeSend_ = false; // closed, and no byte came after the last send
};

#endif
