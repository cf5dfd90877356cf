// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_WORK_REACH_CHECKS_H
#define JETTER_HOSTCORE_WORK_REACH_CHECKS_H

// Work that cannot reach the controller as it is asked for, refused before a single frame
// with the tag, write or once-read named and the rule it breaks (see wire_limits.h):
//
// - in the delimited variant, a bit address of types 0 or 1 that is no bit code (below 101,
//   or last two digits not 01 to 16), in any element of a tag, write or once-read: its frame
//   would carry another code's bit (the length-prefixed frames carry the address as it is);
// - with --set-register-mode 2, a write that the chosen wire variant cannot carry: types 0
//   and 8 in the delimited variant, a delimited value of types 3 to 5 outside 0 to 65535,
//   a length-prefixed write of more than 233 data bytes;
// - a tag or once-read of types 0 to 2 with more than one element in the delimited variant,
//   whose bit read carries the first element only;
// - more writes or once-reads than the driver's lists take (1024 entries each).
//
// Elements outside the register image are refused where the tags and targets are read.

#include <QString>

#include "hostcore/driverapi/driver_setup.h"
#include "hostcore/exchange/host_session.h"

// False, with `error` set, at the first tag, write or once-read that breaks a rule.
bool checkWorkReachesController(const DriverSettings &driver, const HostWork &work, QString &error);

#endif
