// SPDX-License-Identifier: MIT
#include "driver/reply_check.h"

#include "core/scoped_lock.h"
#include "image/reply_decoders.h"

namespace {
// The base code of each kind; failures add t.
constexpr std::int32_t kBaseCode[] = {1, 11, 41, 71, 100, 111, 141, 171};
// The other-code check's kinds are the matched-code check's plus 4.
constexpr int kOtherCode = 4;
constexpr int kGood = 0;
constexpr int kRejected = 1;
constexpr int kNoReply = 2;
constexpr int kWrongLength = 3;
// A request of the other code with this param1 reports a good reply like the matched-code
// check, except for the second reply of its variable.
constexpr std::int32_t kMatchedAnswerParam = -1;

// Where a check of the reply's bytes belongs; every reply is accepted.
bool contentAccepted(const QByteArray &, std::int32_t)
{
    return true;
}

// Accepts the length, or names the failure.
int lengthKind(const RequestFrame &request, const QByteArray &reply, std::int32_t length)
{
    if (length < 0 || length > reply.size())
        return kWrongLength;
    const std::int32_t expected = request.expectedReplyLength;
    if (length == 0 && expected != 0)
        return kNoReply;
    if (length == expected || expected == -1)
        return kGood;
    return kWrongLength;
}
} // namespace

CheckedReply checkReply(Jetter &driver, const RequestFrame &request, const QByteArray &reply,
                        std::int32_t length, std::int32_t settingsCheckCode,
                        std::int32_t receivedReplies)
{
    const bool matched = request.var.checkCode == settingsCheckCode;
    int kind = lengthKind(request, reply, length);
    if (kind == kGood) {
        if (!contentAccepted(reply, length)) {
            kind = kRejected;
        } else {
            ScopedLock image(driver.imageMutex);
            DecodeReply(driver, request, reply, length);
        }
    }
    if (!matched &&
        !(kind == kGood && request.var.param1 == kMatchedAnswerParam && receivedReplies != 1))
        kind += kOtherCode;
    return {matched, kind};
}

std::int32_t resultCode(int kind, std::int32_t hostId)
{
    const std::int32_t t = hostId >= 0 && hostId <= 11 ? hostId : 0;
    return isGoodReply(kind) ? kBaseCode[kind] : kBaseCode[kind] + t;
}

bool isGoodReply(int kind)
{
    return kind == kGood || kind == kGood + kOtherCode;
}
