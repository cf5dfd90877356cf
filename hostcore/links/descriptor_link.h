// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_LINKS_DESCRIPTOR_LINK_H
#define JETTER_HOSTCORE_LINKS_DESCRIPTOR_LINK_H

// A link over a non-blocking file descriptor that is polled, read in chunks and written in
// full: a serial device. Subclasses open it.

#include "hostcore/links/file_descriptor.h"
#include "hostcore/links/link.h"

class DescriptorLink : public Link {
public:
    bool isOpen() const override { return fd_.isOpen(); }
    ReadOutcome dropStrayInput(QByteArray &dropped, Clock::time_point listenUntil,
                               Clock::duration quiet, QString &error) override;
    bool send(const QByteArray &frame, QString &error) override;
    ReadOutcome readSome(QByteArray &reply, Clock::time_point deadline, QString &error) override;

protected:
    DescriptorLink() = default;

    // Takes over an open descriptor (closing any earlier one).
    void adopt(int fd) { fd_.reset(fd); }

private:
    FileDescriptor fd_;
};

#endif
