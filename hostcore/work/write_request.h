// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_WORK_WRITE_REQUEST_H
#define JETTER_HOSTCORE_WORK_WRITE_REQUEST_H

// A write to hand to the driver: values from the target's start address on, one an element.

#include <QString>

#include <cstdint>
#include <vector>

#include "hostcore/work/variable_target.h"

struct WriteRequest {
    QString text;                     // the option as given, for messages
    VariableTarget target;            // count = the number of values
    std::vector<std::int32_t> values; // one a element
};

#endif
