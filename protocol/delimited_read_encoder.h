// SPDX-License-Identifier: MIT
#ifndef JETTER_DELIMITED_READ_ENCODER_H
#define JETTER_DELIMITED_READ_ENCODER_H

// Read requests of the delimited wire variant: frames open with 0xDA, carry a command and
// an address, and close with a checksum byte and 0xDB. No byte is escaped. The scheduler
// runs these with listMutex held; they do not touch the image.
//
//   dataType | command        | address field         | frames
//   ---------+----------------+-----------------------+-------------------------------
//   0, 1     | "G", "H"       | 16-bit bit number     | 1
//   2        | "K"            | 16-bit address        | 1
//   3, 4, 5  | "Q"            | 24-bit address + k    | count (at most 5000)
//   6, 7, 8  | 0x7E 0x01 0x00 | 32-bit address + k    | count (at most 5000)
//
// Each returns the number of frames queued and sets ComInfo expectedReplies to the number
// of replies the variable needs.

#include "jetter/jetter_object.h"

// Runs the encoder of the descriptor's type group; a type of no group queues nothing and
// leaves the settings alone.
int EncodeDelimitedRead(Jetter &driver, const VarInfo &var);

int EncodeBitRead(Jetter &driver, const VarInfo &var);
// One frame per element; the `var` of frame k carries the element's address, so its reply
// lands on that element. At most one frame per image element is queued.
int EncodeShortWordRead(Jetter &driver, const VarInfo &var);
int EncodeLongWordRead(Jetter &driver, const VarInfo &var);

#endif
