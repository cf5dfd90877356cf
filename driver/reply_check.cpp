// SPDX-License-Identifier: MIT
#include "driver/reply_check.h"

#include <cstddef>

namespace {
// The base code of each outcome, by column; failures add t.
constexpr std::int32_t kMatchedCodeBase[] = {1, 11, 41, 71};
constexpr std::int32_t kOtherCodeBase[] = {100, 111, 141, 171};
// A request of the other code with this param1 reports a good reply like the matched-code
// check, except for the second reply of its variable.
constexpr std::int32_t kMatchedAnswerParam = -1;

// Where a check of the reply's bytes belongs; every reply is accepted.
bool contentAccepted(const QByteArray &, std::int32_t)
{
    return true;
}

// Accepts the length, or names the failure.
ReplyOutcome lengthOutcome(const RequestFrame &request, const QByteArray &reply,
                           std::int32_t length)
{
    if (length < 0 || length > reply.size())
        return ReplyOutcome::WrongLength;
    const std::int32_t expected = request.expectedReplyLength;
    if (length == 0 && expected != 0)
        return ReplyOutcome::NoReply;
    if (length == expected || expected == -1)
        return ReplyOutcome::Good;
    return ReplyOutcome::WrongLength;
}
} // namespace

CheckedReply checkReply(const RequestFrame &request, const QByteArray &reply,
                        std::int32_t length, std::int32_t settingsCheckCode,
                        std::int32_t receivedReplies)
{
    const bool matched = request.var.checkCode == settingsCheckCode;
    ReplyOutcome outcome = lengthOutcome(request, reply, length);
    if (outcome == ReplyOutcome::Good && !contentAccepted(reply, length))
        outcome = ReplyOutcome::Rejected;
    const bool matchedAnswer = outcome == ReplyOutcome::Good &&
                               request.var.param1 == kMatchedAnswerParam && receivedReplies != 1;
    return {outcome, matched, matched || matchedAnswer};
}

std::int32_t resultCode(const CheckedReply &checked, std::int32_t hostId)
{
    const auto index = static_cast<std::size_t>(checked.outcome);
    const std::int32_t base =
        checked.matchedCodeTable ? kMatchedCodeBase[index] : kOtherCodeBase[index];
    if (isGoodReply(checked))
        return base;
    return base + (hostId >= 0 && hostId <= 11 ? hostId : 0);
}
