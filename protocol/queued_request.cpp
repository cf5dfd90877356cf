// SPDX-License-Identifier: MIT
#include "protocol/queued_request.h"

#include "core/com_info_fields.h"
#include "core/exchange_state.h"
#include "lists/request_queue.h"
#include "lists/var_list.h"

void queueRequest(Jetter &driver, const FrameBuffer &frame, const ReplyShape &reply,
                  const VarInfo &var, std::int32_t address)
{
    // Filled where the queue will keep it, in a record of a request served before when
    // there is one: no working copy, and in the steady state no allocation.
    appendParked(driver.requestQueue, exchangeStateOf(driver).parkedRequests,
                 [&](RequestFrame &request) {
                     frame.copyInto(request.frame);
                     request.frameLength = frame.size();
                     request.expectedReplyLength = reply.expectedReplyLength;
                     request.valueOffset = reply.valueOffset;
                     request.replyKind = reply.valueBytes;
                     copyVar(request.var, var);
                     request.var.address = address;
                     request.reserved1 = 0;
                     request.reserved2 = 0;
                     request.reserved3 = 0;
                 });
}

void expectReplies(Jetter &driver, std::int32_t replies)
{
    ComInfo *settings = settingsOf(driver);
    if (settings == nullptr)
        return;
    writeField(settings->receivedReplies, 0);
    writeField(settings->expectedReplies, replies);
}
