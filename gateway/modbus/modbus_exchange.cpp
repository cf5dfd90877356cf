// SPDX-License-Identifier: MIT
#include "gateway/modbus/modbus_exchange.h"

#include "gateway/modbus/modbus_reply.h"
#include "gateway/modbus/modbus_request.h"

// Turns one framed request into a reply or a decision to close, by the parser's verdict: a refused
// request gets an exception frame without reaching `requests`, and a valid one is answered for the
// header's unit.
FrameOutcome respond(const ModbusRequests &requests, const MbapFrame &frame)
{
    FrameOutcome outcome;
    const ParsedRequest parsed = parseRequest(frame.pdu);
    switch (parsed.verdict) {
    case ParsedRequest::Verdict::Close:
        outcome.close = true;
        outcome.fault = parsed.fault;
        break;
    case ParsedRequest::Verdict::Exception:
        outcome.reply = frameException(frame.header, parsed.request.function, parsed.exception);
        break;
    case ParsedRequest::Verdict::Request:
        outcome.reply = frameReply(frame.header, parsed.request, requests.answer(parsed.request, frame.header.unit));
        break;
    }
    return outcome;
}
