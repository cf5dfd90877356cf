// SPDX-License-Identifier: MIT
#ifndef JETTER_HOST_CLI_WRITE_TEXT_H
#define JETTER_HOST_CLI_WRITE_TEXT_H

// A --write option: TARGET=VALUE[,VALUE...], the values written from the target's start
// address on, e.g. speed=1234, 6:500=-7, levels=1,2,3 or 1:101=1. Bit types take 0 or 1;
// word types any 32-bit value, signed or, in hexadecimal, unsigned (0xFFFFFFFF is -1).

#include <QString>

#include <optional>
#include <vector>

#include "hostcore/work/host_tag.h"
#include "hostcore/work/write_request.h"

std::optional<WriteRequest> parseWriteRequest(const QString &text, const std::vector<HostTag> &tags,
                                              QString &error);

#endif
