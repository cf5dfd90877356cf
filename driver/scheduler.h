// SPDX-License-Identifier: MIT
#ifndef JETTER_SCHEDULER_H
#define JETTER_SCHEDULER_H

// The choice of what the host sends next. The request at the head of the queue is sent
// until its reply has been processed; when the queue is empty, one variable is taken from
// the lists and encoded into the queue:
//
//   1. the write list's head, unless 5 writes were taken in a row;
//   2. else the once-read list's head, unless 5 once-reads were taken in a row;
//   3. else the cyclic read list's head, which resets both streaks;
//   4. else nothing: both streaks reset and ComInfo cycleDone becomes 1.
//
// So with every list busy the order is up to 5 writes, up to 5 once-reads, 1 cyclic read.
// ComInfo framing, read afresh for every variable, picks the wire variant.

#include "jetter/jetter_object.h"

// The request to send, or null when there is nothing to send (or no settings yet). The
// pointer stays valid until the next DataCom removes that request.
RequestFrame *scheduleRequest(Jetter &driver);

#endif
