// SPDX-License-Identifier: MIT
#include "protocol/queued_request.h"

#include "core/com_info_fields.h"
#include "core/exchange_state.h"
#include "core/wrapping_arithmetic.h"
#include "lists/request_queue.h"
#include "lists/var_list.h"

namespace {
// Everything an encoder writes into a request: the frame, the reply shape, a copy of the
// variable at `address`, and zero reserved words.
inline void fillRequest(RequestFrame &request, const char *bytes, int length,
                        const ReplyShape &reply, const VarInfo &var, std::int32_t address)
{
    copyFrameBytes(request.frame, bytes, length);
    request.frameLength = length;
    request.expectedReplyLength = reply.expectedReplyLength;
    request.valueOffset = reply.valueOffset;
    request.replyKind = reply.valueBytes;
    copyVar(request.var, var);
    request.var.address = address;
    request.reserved1 = 0;
    request.reserved2 = 0;
    request.reserved3 = 0;
}
} // namespace

void queueRequest(Jetter &driver, const FrameBuffer &frame, const ReplyShape &reply,
                  const VarInfo &var, std::int32_t address)
{
    // Filled where the queue will keep it, in a record of a request served before when
    // there is one: no working copy, and in the steady state no allocation.
    appendParked(driver.requestQueue, exchangeStateOf(driver).parkedRequests,
                 [&](RequestFrame &request) {
                     fillRequest(request, frame.data(), frame.size(), reply, var, address);
                 });
}

void queueElementRequests(Jetter &driver, std::int32_t frames, const ReplyShape &reply,
                          const VarInfo &var, ElementFrame frameFor)
{
    if (frames > 1 && frames <= kParkedLimit) {
        appendParkedRecords(driver.requestQueue, exchangeStateOf(driver).parkedRequests, frames,
                            [&](RequestFrame &request, int k) {
                                const std::int32_t address = wrappingAdd(var.address, k);
                                const FrameBuffer frame = frameFor(address);
                                fillRequest(request, frame.data(), frame.size(), reply, var,
                                            address);
                            });
        return;
    }
    for (std::int32_t k = 0; k < frames; ++k) {
        const std::int32_t address = wrappingAdd(var.address, k);
        queueRequest(driver, frameFor(address), reply, var, address);
    }
}

void queueKeptRequest(Jetter &driver, ParkedRequests &parked, const KeptFrame &kept,
                      const VarInfo &var)
{
    const ReplyShape reply{kept.expectedReplyLength, kept.valueOffset, kept.replyKind};
    RequestQueue &queue = driver.requestQueue;
    if (queue.isEmpty() && parked.single.size() == 1) {
        // The steady state, spelt out so that nothing but copyVar is a call.
        fillRequest(*parked.single.first(), kept.bytes, kept.length, reply, var, var.address);
        queue.swap(parked.single);
    } else {
        appendParked(queue, parked, [&](RequestFrame &request) {
            fillRequest(request, kept.bytes, kept.length, reply, var, var.address);
        });
    }
    expectReplies(driver, 1);
}

void expectReplies(Jetter &driver, std::int32_t replies)
{
    ComInfo *settings = settingsOf(driver);
    if (settings == nullptr)
        return;
    writeField(settings->receivedReplies, 0);
    writeField(settings->expectedReplies, replies);
}
