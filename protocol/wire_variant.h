// SPDX-License-Identifier: MIT
#ifndef JETTER_WIRE_VARIANT_H
#define JETTER_WIRE_VARIANT_H

// The two wire variants behind one table: the scheduler asks for the variant that ComInfo
// framing selects and runs its encoders, never asking which variant it runs.

#include <cstdint>

#include "jetter/jetter_object.h"

struct WireVariant {
    // Each queues the requests for one variable and returns how many it queued.
    int (*encodeRead)(Jetter &driver, const VarInfo &var);
    int (*encodeWrite)(Jetter &driver, const VarInfo &var);
};

// framing non-zero: the length-prefixed variant; 0: the delimited variant.
const WireVariant &wireVariant(std::int32_t framing);

#endif
