// SPDX-License-Identifier: MIT
#include "driver/reply_processing.h"

#include "core/com_info_fields.h"
#include "core/exchange_state.h"
#include "core/last_exchange.h"
#include "core/scoped_lock.h"
#include "core/wrapping_arithmetic.h"
#include "driver/once_read_reports.h"
#include "driver/reply_check.h"
#include "driver/variable_finish.h"
#include "image/reply_decoders.h"
#include "lists/request_queue.h"

namespace {
constexpr std::int32_t kNothingInFlightCode = 1;

// The one writer of the result record's code; the caller holds listMutex.
VarInfo *reportResult(Jetter &driver, std::int32_t code)
{
    driver.resultVar.spare = code;
    return &driver.resultVar;
}

VarInfo *reportResultLocked(Jetter &driver, std::int32_t code)
{
    ScopedLock lock(driver.listMutex);
    return reportResult(driver, code);
}

// Stores the values of a good reply under imageMutex alone; listMutex is taken afterwards.
void decodeGoodReply(Jetter &driver, const RequestFrame &request, const CheckedReply &checked,
                     const QByteArray &reply, std::int32_t length)
{
    if (!isGoodReply(checked))
        return;
    ScopedLock image(driver.imageMutex);
    DecodeReply(driver, request, reply, length);
}

// After a good reply: the request is done. Returns whether its variable is complete.
bool countGoodReply(Jetter &driver, ComInfo &settings, ExchangeState &state, bool matchedCode)
{
    retireHead(driver.requestQueue, state.parkedRequests);
    // retryLimit counts the consecutive failures of a request, not failures spread over
    // hours of polling.
    writeField(settings.failureCount, 0);
    const std::int32_t received = wrappingAdd(readField(settings.receivedReplies), 1);
    writeField(settings.receivedReplies, received);
    if (received < readField(settings.expectedReplies))
        return false;

    // cycleDone tells the host that more variables than the cyclic list holds were
    // completed through the matched-code check since the last failure or rebuild.
    if (readField(settings.cycleDone) == 0 && matchedCode &&
        ++driver.cycleCount > driver.readVarList.size()) {
        driver.cycleCount = 0;
        writeField(settings.cycleDone, 1);
    }
    return true;
}

// After a failed reply. Returns whether the variable is given up; otherwise its request
// stays at the head of the queue to be sent again.
bool countFailedReply(Jetter &driver, ComInfo &settings)
{
    driver.cycleCount = 0;
    writeField(settings.cycleDone, 0);
    const std::int32_t failures = wrappingAdd(readField(settings.failureCount), 1);
    writeField(settings.failureCount, failures);
    if (failures <= readField(settings.retryLimit))
        return false;
    writeField(settings.failureCount, 0);
    clearQueue(driver.requestQueue);
    return true;
}

// Counts the reply in the record in use now (SetComInfo hands the counts of a variable in
// flight over to a new record under listMutex, which the caller holds); returns whether
// the variable is finished.
bool countReply(Jetter &driver, ComInfo &settings, ExchangeState &state,
                const CheckedReply &checked)
{
    const bool good = isGoodReply(checked);
    setLastExchangeFailed(driver, !good);
    return good ? countGoodReply(driver, settings, state, checked.matchedCode)
                : countFailedReply(driver, settings);
}

// A finished variable leaves its list (or moves to the end of it); a given-up one takes
// the pending work of its station with it.
void finishVariable(Jetter &driver, ComInfo &settings, ExchangeState &state,
                    const CheckedReply &checked)
{
    finishInFlight(driver, settings, state, checked.matchedCode);
    if (lastExchangeFailed(driver))
        purgePendingWork(driver, settings, state, state.scheduledStation);
}

// Everything but the delivery of the once-read reports: check, decode, count, finish.
VarInfo *checkAndCount(Jetter &driver, ExchangeState &state, const QByteArray &reply,
                       std::int32_t length)
{
    const RequestFrame *head = queueHead(driver.requestQueue);
    if (head == nullptr)
        return reportResultLocked(driver, kNothingInFlightCode);
    ComInfo *settings = settingsOf(driver);
    if (settings == nullptr)
        return reportResultLocked(driver, kRetryCode);

    const CheckedReply checked =
        checkReply(*head, reply, length, readField(settings->checkCode),
                   readField(settings->receivedReplies));
    const std::int32_t code = resultCode(checked, head->var.hostId);
    decodeGoodReply(driver, *head, checked, reply, length);

    ScopedLock lock(driver.listMutex);
    settings = settingsOf(driver);
    if (!countReply(driver, *settings, state, checked))
        return reportResult(driver, isGoodReply(checked) ? code : kRetryCode);
    finishVariable(driver, *settings, state, checked);
    return reportResult(driver, code);
}
} // namespace

VarInfo *processReply(Jetter &driver, const QByteArray &reply, std::int32_t length)
{
    ExchangeState &state = exchangeStateOf(driver);
    VarInfo *result = checkAndCount(driver, state, reply, length);
    deliverOnceReadReports(driver, state);
    return result;
}
