#ifndef JETTER_HOST_TCP_LINK_H
#define JETTER_HOST_TCP_LINK_H

// A controller behind a serial-to-Ethernet gateway, or jetter-sim: a TCP connection that
// carries the frames as they are, without any framing of its own.

#include "descriptor_link.h"

class TcpLink : public DescriptorLink {
public:
    TcpLink(const QString &host, std::uint16_t port) : host_(host), port_(port) {}

    QString description() const override;
    bool open(QString &error) override;

private:
    QString host_;
    std::uint16_t port_;
};

#endif
