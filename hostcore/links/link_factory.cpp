// SPDX-License-Identifier: MIT
#include "hostcore/links/link_factory.h"

#include "hostcore/links/serial_link.h"
#include "hostcore/links/tcp_link.h"

// Picks the link class by `settings.kind` and hands over a new object that its caller owns.
// InProcess leaves the switch for makeBuiltInLink(), the one path that uses `framing` and keeps
// the concrete type.
std::unique_ptr<Link> makeLink(const LinkSettings &settings, WireFraming framing)
{
    switch (settings.kind) {
    case LinkKind::Tcp:
        return std::make_unique<TcpLink>(settings.tcpHost, settings.tcpPort);
    case LinkKind::Serial:
        return std::make_unique<SerialLink>(settings.serial);
    case LinkKind::InProcess:
        break;
    }
    return makeBuiltInLink(settings, framing);
}

std::unique_ptr<SimulatedLink> makeBuiltInLink(const LinkSettings &settings, WireFraming framing)
{
    return std::make_unique<SimulatedLink>(settings, framing);
}
