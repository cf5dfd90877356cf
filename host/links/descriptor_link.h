#ifndef JETTER_HOST_LINKS_DESCRIPTOR_LINK_H
#define JETTER_HOST_LINKS_DESCRIPTOR_LINK_H

// What a TCP socket and a serial device have in common: a non-blocking file descriptor that
// is polled, read in chunks and written in full. Subclasses open it.

#include "links/link.h"

class DescriptorLink : public Link {
public:
    ~DescriptorLink() override;

    bool isOpen() const override { return fd_ >= 0; }
    QByteArray takeStaleInput() override;
    bool send(const QByteArray &frame, QString &error) override;
    ReadOutcome readSome(QByteArray &reply, Clock::time_point deadline, QString &error) override;

protected:
    DescriptorLink() = default;

    // Takes over an open descriptor (closing any earlier one).
    void adopt(int fd);
    void close();
    int descriptor() const { return fd_; } // -1 when closed

private:
    int fd_ = -1;
};

#endif
