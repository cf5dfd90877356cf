#include "protocol/queued_request.h"

#include <memory>
#include <utility>

#include "driver/com_info_fields.h"
#include "driver/exchange_state.h"
#include "lists/request_queue.h"
#include "lists/var_list.h"

void queueRequest(Jetter &driver, const FrameBuffer &frame, const ReplyShape &reply,
                  const VarInfo &var)
{
    // Filled where the queue will keep it, in the record of the last request served when
    // there is one: no working copy, and in the steady state no allocation.
    std::unique_ptr<RequestFrame> request = std::move(exchangeStateOf(driver).spareRequest);
    if (!request)
        request.reset(new RequestFrame);
    frame.copyInto(request->frame);
    request->frameLength = frame.size();
    request->expectedReplyLength = reply.expectedReplyLength;
    request->valueOffset = reply.valueOffset;
    request->replyKind = reply.replyKind;
    copyVar(request->var, var);
    request->reserved1 = 0;
    request->reserved2 = 0;
    request->reserved3 = 0;
    appendRequest(driver.requestQueue, std::move(request));
}

void expectReplies(Jetter &driver, std::int32_t replies)
{
    ComInfo *settings = settingsOf(driver);
    if (settings == nullptr)
        return;
    writeField(settings->receivedReplies, 0);
    writeField(settings->expectedReplies, replies);
}
