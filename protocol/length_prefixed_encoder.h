// SPDX-License-Identifier: MIT
#ifndef JETTER_LENGTH_PREFIXED_ENCODER_H
#define JETTER_LENGTH_PREFIXED_ENCODER_H

// The length-prefixed wire variant: one frame per variable, a length byte, a fixed header
// copied from the descriptor, the write data and a checksum byte. The scheduler runs these
// with listMutex held.

#include "jetter/jetter_object.h"

// Queues one 22-byte read request and leaves the settings ready for its one reply.
// Returns the number of frames queued (always 1).
int EncodeLengthPrefixedRead(Jetter &driver, const VarInfo &var);

// Queues one write request carrying every byte of var.data, sets up the settings for its
// one reply and writes the values into the image. A frame longer than its length byte can
// say (more than 233 data bytes) is not built: nothing is queued, the image is left alone
// and the result is 0. Otherwise returns 1.
int EncodeLengthPrefixedWrite(Jetter &driver, const VarInfo &var);

#endif
