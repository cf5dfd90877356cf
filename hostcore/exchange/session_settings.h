// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_SESSION_SETTINGS_H
#define JETTER_HOSTCORE_EXCHANGE_SESSION_SETTINGS_H

// A session's settings from the plain records a program filled: the driver's settings, the
// loop's timing and the line it times. When a run stops (cycles, exchanges) and what it shows
// are the program's to add.

#include "hostcore/driverapi/driver_setup.h"
#include "hostcore/exchange/host_session.h"
#include "hostcore/exchange/timing_settings.h"
#include "hostcore/links/link_settings.h"

SessionSettings sessionSettings(const DriverSettings &driver, const LinkSettings &link,
                                const TimingSettings &timing);

#endif
