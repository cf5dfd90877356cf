// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_TAGS_WRITE_RANGE_H
#define JETTER_GATEWAY_TAGS_WRITE_RANGE_H

// Whether values given from outside (an MQTT set message) fit the tag: at least one and no
// more than its elements, each within what its type and the wire carry: bits 0 or 1,
// delimited types 3 to 5 0 to 65535, any other word a signed 32-bit number.

#include <cstdint>
#include <string>
#include <vector>

#include "hostcore/driverapi/wire_framing.h"
#include "hostcore/work/host_tag.h"

// Empty when they fit, else the reason for the refusal.
std::string writeRangeProblem(const HostTag &tag, WireFraming framing,
                              const std::vector<std::int64_t> &values);

#endif
