// SPDX-License-Identifier: MIT
#ifndef JETTER_QUEUED_REQUEST_H
#define JETTER_QUEUED_REQUEST_H

// What every encoder does with a finished frame: queue it with the shape of the reply it
// asks for, and tell the settings how many replies the variable needs.

#include <QByteArray>

#include <cstdint>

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

// Sets ComInfo receivedReplies to 0 and expectedReplies to `replies`; without settings it
// does nothing.
void expectReplies(Jetter &driver, std::int32_t replies);

#endif
