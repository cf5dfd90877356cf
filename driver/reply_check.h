// SPDX-License-Identifier: MIT
#ifndef JETTER_REPLY_CHECK_H
#define JETTER_REPLY_CHECK_H

// The check of one reply against the request in flight, and the result codes it yields.
//
//   kind | check        | meaning                 | result code (t = hostId 0..11, else 0)
//   -----+--------------+-------------------------+---------------------------------------
//   0    | matched code | good reply              | 1
//   1    | matched code | content rejected        | 11 + t   (not produced)
//   2    | matched code | no reply                | 41 + t
//   3    | matched code | wrong length            | 71 + t
//   4    | other code   | good reply              | 100
//   5    | other code   | content rejected        | 111 + t  (not produced)
//   6    | other code   | no reply                | 141 + t
//   7    | other code   | wrong length            | 171 + t
//
// The matched-code check runs when the request's checkCode equals the settings' checkCode.

#include <QByteArray>

#include <cstdint>

#include "jetter/jetter_object.h"

// The result code of a retried failure.
constexpr std::int32_t kRetryCode = 0;

struct CheckedReply {
    bool matchedCode; // the matched-code check ran
    int kind;         // 0 to 7, as above
};

// Checks `reply` (the host says `length` bytes of it arrived) against `request`, the head
// of the queue, and decodes an accepted reply into the image under imageMutex. A length
// that is negative or larger than the bytes given is a wrong length. `receivedReplies` is
// the variable's count of good replies before this one.
CheckedReply checkReply(Jetter &driver, const RequestFrame &request, const QByteArray &reply,
                        std::int32_t length, std::int32_t settingsCheckCode,
                        std::int32_t receivedReplies);

std::int32_t resultCode(int kind, std::int32_t hostId);

// Kinds 0 and 4.
bool isGoodReply(int kind);

#endif
