// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_LINKS_LINK_FACTORY_H
#define JETTER_HOSTCORE_LINKS_LINK_FACTORY_H

// Every link a program can ask for, made from its settings, not yet open: TCP, a serial
// line, or the built-in simulated controller.

#include <memory>

#include "hostcore/driverapi/wire_framing.h"
#include "hostcore/links/link.h"
#include "hostcore/links/link_settings.h"
#include "hostcore/links/simulated_link.h"

// The link `settings` name; the built-in controller speaks `framing`.
std::unique_ptr<Link> makeLink(const LinkSettings &settings, WireFraming framing);

// The built-in simulated controller, for a program that reads its record of what it served.
std::unique_ptr<SimulatedLink> makeBuiltInLink(const LinkSettings &settings, WireFraming framing);

#endif
