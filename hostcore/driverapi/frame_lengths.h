// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_DRIVERAPI_FRAME_LENGTHS_H
#define JETTER_HOSTCORE_DRIVERAPI_FRAME_LENGTHS_H

// How long the driver's frames for a run's work are on the wire, in bytes: the host needs the
// longest request and the longest reply to know how long an exchange takes on a slow line.
// The lengths are the wire variants' own (docs/host-integration.md lists the replies):
//
// | variant         | what                        | request               | reply                |
// |-----------------|-----------------------------|-----------------------|----------------------|
// | delimited       | read, bit types 0-2         | 6                     | 4                    |
// | delimited       | read, types 3-5, an element | 7                     | 7                    |
// | delimited       | read, types 6-8, an element | 10                    | 9                    |
// | delimited       | write, types 1-2, a bit     | 6                     | 4                    |
// | delimited       | write, types 3-5, a value   | 10                    | 4                    |
// | delimited       | write, types 6-7, a value   | 15                    | 4                    |
// | length-prefixed | read of n elements          | 22                    | 2n + 4, words 4n + 4 |
// | length-prefixed | write of n elements         | 22 + n, words 22 + 4n | 1                    |
//
// Delimited writes of types 0 and 8 and length-prefixed writes longer than 255 bytes are not
// sent at all.

#include <vector>

#include "hostcore/driverapi/wire_framing.h"
#include "hostcore/work/host_tag.h"
#include "hostcore/work/variable_target.h"
#include "hostcore/work/write_request.h"

struct FrameLengths {
    int request = 0; // the longest request frame
    int reply = 0;   // the longest reply expected
};

FrameLengths longestFrames(WireFraming framing, const std::vector<HostTag> &tags,
                           const std::vector<WriteRequest> &writes,
                           const std::vector<VariableTarget> &onceReads);

#endif
