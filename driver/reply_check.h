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

// Checks `reply` (the host says `length` bytes of it arrived) against `request`, the head
// of the queue. A length that is negative or larger than the bytes given is a wrong length.
// `receivedReplies` is the variable's count of good replies before this one.
CheckedReply checkReply(const RequestFrame &request, const QByteArray &reply,
                        std::int32_t length, std::int32_t settingsCheckCode,
                        std::int32_t receivedReplies);

std::int32_t resultCode(const CheckedReply &checked, std::int32_t hostId);

inline bool isGoodReply(const CheckedReply &checked)
{
    return checked.outcome == ReplyOutcome::Good;
}

#endif
