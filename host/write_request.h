#ifndef JETTER_HOST_WRITE_REQUEST_H
#define JETTER_HOST_WRITE_REQUEST_H

// A --write option: TARGET=VALUE[,VALUE...], the values written from the target's start
// address on, e.g. speed=1234, 6:500=-7, levels=1,2,3 or 1:101=1. Bit types take 0 or 1;
// word types any 32-bit value, signed or, in hexadecimal, unsigned (0xFFFFFFFF is -1).

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "host_tag.h"
#include "variable_target.h"

struct WriteRequest {
    QString text;                     // the option as given, for messages
    VariableTarget target;            // count = the number of values
    std::vector<std::int32_t> values; // one a element
};

std::optional<WriteRequest> parseWriteRequest(const QString &text, const std::vector<HostTag> &tags,
                                              QString &error);

#endif
