// SPDX-License-Identifier: MIT
#ifndef JETTER_REPLY_CHECK_H
#define JETTER_REPLY_CHECK_H

// The check of one reply against the request in flight, and the result code it yields. It
// reads the reply and the request and changes nothing; reply processing decodes and counts.
//
//   outcome      | matched-code check      | other code
//   -------------+-------------------------+------------------------
//   Good         | 1                       | 100
//   Rejected     | 11 + t  (not produced)  | 111 + t  (not produced)
//   NoReply      | 41 + t                  | 141 + t
//   WrongLength  | 71 + t                  | 171 + t
//
// t is the request's hostId when it is 0..11, else 0. The matched-code check runs when the
// request's checkCode equals the settings' checkCode.

#include <QByteArray>

#include <cstddef>
#include <cstdint>

#include "jetter/records.h"

// The result code of a retried failure.
constexpr std::int32_t kRetryCode = 0;

enum class ReplyOutcome { Good, Rejected, NoReply, WrongLength };

struct CheckedReply {
    ReplyOutcome outcome;
    bool matchedCode;      // the matched-code check ran
    bool matchedCodeTable; // the result code is taken from the matched-code column
};

inline bool isGoodReply(const CheckedReply &checked)
{
    return checked.outcome == ReplyOutcome::Good;
}

namespace reply_check_detail {
// The base code of each outcome, by column; failures add t.
inline constexpr std::int32_t kMatchedCodeBase[] = {1, 11, 41, 71};
inline constexpr std::int32_t kOtherCodeBase[] = {100, 111, 141, 171};
// A request of the other code with this param1 reports a good reply like the matched-code
// check, except for the second reply of its variable.
inline constexpr std::int32_t kMatchedAnswerParam = -1;

// Where a check of the reply's bytes belongs; every reply is accepted.
inline bool contentAccepted(const QByteArray &, std::int32_t)
{
    return true;
}

// Accepts the length, or names the failure.
inline ReplyOutcome lengthOutcome(const RequestFrame &request, const QByteArray &reply,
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
} // namespace reply_check_detail

// Checks `reply` (the host says `length` bytes of it arrived) against `request`, the head
// of the queue. A length that is negative or larger than the bytes given is a wrong length.
// `receivedReplies` is the variable's count of good replies before this one.
// Inline, as resultCode: both run for every reply.
inline CheckedReply checkReply(const RequestFrame &request, const QByteArray &reply,
                               std::int32_t length, std::int32_t settingsCheckCode,
                               std::int32_t receivedReplies)
{
    using namespace reply_check_detail;
    const bool matched = request.var.checkCode == settingsCheckCode;
    ReplyOutcome outcome = lengthOutcome(request, reply, length);
    if (outcome == ReplyOutcome::Good && !contentAccepted(reply, length))
        outcome = ReplyOutcome::Rejected;
    const bool matchedAnswer = outcome == ReplyOutcome::Good &&
                               request.var.param1 == kMatchedAnswerParam && receivedReplies != 1;
    return {outcome, matched, matched || matchedAnswer};
}

// The result code of a checked reply to a request of `hostId`, by the table above.
inline std::int32_t resultCode(const CheckedReply &checked, std::int32_t hostId)
{
    using namespace reply_check_detail;
    const auto index = static_cast<std::size_t>(checked.outcome);
    const std::int32_t base =
        checked.matchedCodeTable ? kMatchedCodeBase[index] : kOtherCodeBase[index];
    if (isGoodReply(checked))
        return base;
    return base + (hostId >= 0 && hostId <= 11 ? hostId : 0);
}

#endif
