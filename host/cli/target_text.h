// SPDX-License-Identifier: MIT
#ifndef JETTER_HOST_CLI_TARGET_TEXT_H
#define JETTER_HOST_CLI_TARGET_TEXT_H

// The target of a --write or --read-once as the user types it:
//
//     speed            the tag speed: its type, address and count
//     6:500            data type 6 at address 500
//     3:100:4          data type 3, four elements from address 100 (once-reads only)
//     speed@5  6:500@5 the same at station 5 (with --per-variable-station)

#include <QString>

#include <optional>
#include <vector>

#include "hostcore/work/host_tag.h"
#include "hostcore/work/variable_target.h"

std::optional<VariableTarget> parseTarget(const QString &text, const std::vector<HostTag> &tags,
                                          QString &error);

#endif
