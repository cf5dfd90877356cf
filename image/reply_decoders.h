// SPDX-License-Identifier: MIT
#ifndef JETTER_REPLY_DECODERS_H
#define JETTER_REPLY_DECODERS_H

// Decoding of an accepted reply into the register image. The request that the reply
// answers says where the values lie (valueOffset), how many value bytes the reply carries
// (replyKind), which type they are (var.dataType) and which element receives the first
// (var.address). Values are the numbers the controller sends, most significant byte first:
//
//   dataType | bytes of one element | value
//   ---------+----------------------+-------------------------------------------
//   0, 1, 2  | r0                   | r0 & 1
//   3, 4, 5  | r0 r1 r2             | 24-bit two's complement (FF FF FF is -1)
//   6, 7, 8  | r0 r1 r2 r3          | 32-bit two's complement
//
// A delimited reply carries one element. A length-prefixed read reply carries `count`
// elements in slots of 2 bytes (bit types) or 4 bytes (word types): element j starts at
// valueOffset + j x slot and goes to element address + j. Only elements that the reply
// wholly holds and that lie inside the image are stored; a request without value bytes
// (every write) stores nothing.

#include <QByteArray>

#include "jetter/jetter_object.h"

// Stores the values of `reply`, the first `length` bytes of which the host received
// (0 <= length <= reply.size()). The caller holds imageMutex.
void DecodeReply(Jetter &driver, const RequestFrame &request, const QByteArray &reply, int length);

#endif
