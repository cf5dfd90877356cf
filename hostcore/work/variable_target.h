// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_WORK_VARIABLE_TARGET_H
#define JETTER_HOSTCORE_WORK_VARIABLE_TARGET_H

// What a write or once-read names: a tag, or a data type and address.
//
//     speed            the tag speed: its type, address and count
//     6:500            data type 6 at address 500
//     3:100:4          data type 3, four elements from address 100 (once-reads only)
//     speed@5  6:500@5 the same at station 5 (with --per-variable-station)

#include <QString>

#include <cstdint>
#include <optional>

#include "hostcore/tags/value_format.h"

struct VariableTarget {
    QString label; // the tag's name, or the text that gave type and address
    std::int32_t dataType = 0;
    QString addressText;
    std::int32_t address = 0;
    std::int32_t count = 1;  // the tag's count, or the count given (1 when left out)
    bool countGiven = false; // an explicit TYPE:ADDRESS:COUNT
    bool tagged = false;     // named by a tag
    std::optional<std::int32_t> station;
    std::optional<ValueFormat> format; // the tag's own
};

// Station numbers fit the one byte a length-prefixed frame has for them.
constexpr int kLastStation = 255;

#endif
