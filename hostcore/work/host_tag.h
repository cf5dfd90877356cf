// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_WORK_HOST_TAG_H
#define JETTER_HOSTCORE_WORK_HOST_TAG_H

// One tag of the watch list: a named run of controller elements, read over and over.

#include <QString>

#include <cstdint>
#include <optional>

#include "hostcore/tags/tag_origin.h"
#include "hostcore/tags/value_format.h"

struct HostTag {
    QString name;          // letters, digits, _ . -; never ':', '=', ',' or '@'
    std::int32_t dataType; // 0..8
    QString addressText;   // the start address as the user wrote it, decimal
    std::int32_t address;  // its value, inside the data type's image
    std::int32_t count;    // elements from the start address, all inside the image
    TagOrigin origin;      // where it was defined, for messages: "tags.txt:4" or "--tag ..."
    std::optional<ValueFormat> format; // how its values are shown; none: as the program's
};

#endif
