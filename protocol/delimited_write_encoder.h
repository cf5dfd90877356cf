// SPDX-License-Identifier: MIT
#ifndef JETTER_DELIMITED_WRITE_ENCODER_H
#define JETTER_DELIMITED_WRITE_ENCODER_H

// Write requests of the delimited wire variant (the frame rules of the delimited reads).
// The scheduler runs these with listMutex held.
//
//   dataType | frames (value bytes of frame k)                  | expectedReplies
//   ---------+--------------------------------------------------+----------------
//   0        | none                                             | untouched
//   1, 2     | count (byte k), none for count <= 0              | count
//   3        | count, at least 1 (bytes 2k, 2k + 1)             | frames
//   4, 5     | count / 2, at least 1 (bytes 4k, 4k + 1)         | frames
//   6, 7     | count / 2, at least 1 (bytes 4k .. 4k + 3)       | frames
//   8        | none                                             | untouched
//
// Word counts are in 16-bit halves, two per value (type 3 counts frames). Every frame is
// answered by a 4-byte acknowledgement without a value, and carries the descriptor's own
// address in its var. No call queues more frames than the image has elements.
// Value bytes past the end of data are sent as 0.

#include "jetter/jetter_object.h"

// Runs the encoder of the descriptor's type group and then, while the last exchange did not
// fail, writes the values into the image: for every type, also when nothing was queued.
// Returns the number of frames queued.
int EncodeDelimitedWrite(Jetter &driver, const VarInfo &var);

int EncodeBitWrite(Jetter &driver, const VarInfo &var);
int EncodeShortWordWrite(Jetter &driver, const VarInfo &var);
int EncodeLongWordWrite(Jetter &driver, const VarInfo &var);

#endif
