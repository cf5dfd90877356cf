// SPDX-License-Identifier: MIT
#ifndef JETTER_QUEUED_REQUEST_H
#define JETTER_QUEUED_REQUEST_H

// What every encoder does with a finished frame: queue it with the shape of the reply it
// asks for, and tell the settings how many replies the variable needs.

#include <QByteArray>

#include <cstdint>

#include "core/cyclic_frame_cache.h"
#include "core/parked_requests.h"
#include "jetter/jetter_object.h"
#include "protocol/frame_bytes.h"

// The reply a request asks for, as reply processing checks and decodes it.
struct ReplyShape {
    std::int32_t expectedReplyLength; // exact length accepted; -1 accepts any
    std::int32_t valueOffset;         // index of the first value byte
    std::int32_t valueBytes;          // number of value bytes (RequestFrame::replyKind)
};

// Appends a request for `frame` to the driver's queue; `var` is copied into it as the
// variable it serves, except that its address is `address`: one element of var, with no
// working copy of var.
void queueRequest(Jetter &driver, const FrameBuffer &frame, const ReplyShape &reply,
                  const VarInfo &var, std::int32_t address);

// The same for the whole of `var`.
inline void queueRequest(Jetter &driver, const FrameBuffer &frame, const ReplyShape &reply,
                         const VarInfo &var)
{
    queueRequest(driver, frame, reply, var, var.address);
}

// The frame of one element of a variable, at controller address `address`.
typedef FrameBuffer (*ElementFrame)(std::int32_t address);

// Appends a request for each of `frames` elements of `var`: element k's frame is
// frameFor(var.address + k), and its copy of var carries that address. A variable of a few
// frames joins the queue in one append.
void queueElementRequests(Jetter &driver, std::int32_t frames, const ReplyShape &reply,
                          const VarInfo &var, ElementFrame frameFor);

// Queues the request of a one-frame cyclic entry from the frame and shape kept from its
// last encode, with `var`, the entry, copied into it, and expects its one reply: what that
// encode did.
// `parked` is the driver's (its exchange state's).
void queueKeptRequest(Jetter &driver, ParkedRequests &parked, const KeptFrame &kept,
                      const VarInfo &var);

// Sets ComInfo receivedReplies to 0 and expectedReplies to `replies`; without settings it
// does nothing.
void expectReplies(Jetter &driver, std::int32_t replies);

#endif
