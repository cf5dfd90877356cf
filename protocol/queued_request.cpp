#include "protocol/queued_request.h"

#include "driver/com_info_fields.h"
#include "lists/request_queue.h"

void queueRequest(Jetter &driver, const QByteArray &frame, const ReplyShape &reply,
                  const VarInfo &var)
{
    RequestFrame request;
    request.frame = frame;
    request.frameLength = frame.size();
    request.expectedReplyLength = reply.expectedReplyLength;
    request.valueOffset = reply.valueOffset;
    request.replyKind = reply.replyKind;
    request.var = var;
    appendRequest(driver.requestQueue, request);
}

void expectReplies(Jetter &driver, std::int32_t replies)
{
    ComInfo *settings = settingsOf(driver);
    if (settings == nullptr)
        return;
    writeField(settings->receivedReplies, 0);
    writeField(settings->expectedReplies, replies);
}
