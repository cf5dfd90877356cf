// SPDX-License-Identifier: MIT
#include "driver/reply_processing.h"

#include "core/com_info_fields.h"
#include "core/exchange_state.h"
#include "core/scoped_lock.h"
#include "core/wrapping_arithmetic.h"
#include "driver/once_read_reports.h"
#include "driver/reply_check.h"
#include "driver/variable_finish.h"
#include "lists/request_queue.h"

namespace {
constexpr std::int32_t kNothingInFlightCode = 1;

VarInfo *resultWithCode(Jetter &driver, std::int32_t code)
{
    ScopedLock lock(driver.listMutex);
    driver.resultVar.spare = code;
    return &driver.resultVar;
}

// After a good reply: the request is done. Returns whether its variable is complete.
bool countGoodReply(Jetter &driver, ComInfo &settings, ExchangeState &state, bool matchedCode)
{
    driver.lastFailed.store(false, std::memory_order_relaxed);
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
    driver.lastFailed.store(true, std::memory_order_relaxed);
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

// Everything but the delivery of the once-read reports.
VarInfo *checkAndCount(Jetter &driver, ExchangeState &state, const QByteArray &reply,
                       std::int32_t length)
{
    const RequestFrame *head = queueHead(driver.requestQueue);
    if (head == nullptr)
        return resultWithCode(driver, kNothingInFlightCode);
    ComInfo *settings = settingsOf(driver);
    if (settings == nullptr)
        return resultWithCode(driver, kRetryCode);

    // The image is decoded under imageMutex alone; listMutex is taken afterwards.
    const CheckedReply checked =
        checkReply(driver, *head, reply, length, readField(settings->checkCode),
                   readField(settings->receivedReplies));
    const std::int32_t code = resultCode(checked.kind, head->var.hostId);

    ScopedLock lock(driver.listMutex);
    // Counted in the record in use now: SetComInfo hands the counts of a variable in flight
    // over to a new record under this lock.
    settings = settingsOf(driver);
    const bool finished = isGoodReply(checked.kind)
                              ? countGoodReply(driver, *settings, state, checked.matchedCode)
                              : countFailedReply(driver, *settings);
    if (!finished) {
        driver.resultVar.spare = isGoodReply(checked.kind) ? code : kRetryCode;
        return &driver.resultVar;
    }

    finishInFlight(driver, *settings, state, checked.matchedCode);
    if (driver.lastFailed.load(std::memory_order_relaxed))
        purgePendingWork(driver, *settings, state, state.scheduled.station);
    driver.resultVar.spare = code;
    return &driver.resultVar;
}
} // namespace

VarInfo *processReply(Jetter &driver, const QByteArray &reply, std::int32_t length)
{
    ExchangeState &state = exchangeStateOf(driver);
    VarInfo *result = checkAndCount(driver, state, reply, length);
    deliverOnceReadReports(driver, state);
    return result;
}
