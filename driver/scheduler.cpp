// SPDX-License-Identifier: MIT
#include "driver/scheduler.h"

#include "core/com_info_fields.h"
#include "core/exchange_state.h"
#include "core/scoped_lock.h"
#include "driver/list_kind.h"
#include "driver/once_read_reports.h"
#include "driver/variable_finish.h"
#include "lists/request_queue.h"
#include "protocol/queued_request.h"
#include "protocol/wire_variant.h"

namespace {
// A list is passed over once this many of its variables were taken in a row.
constexpr std::int32_t kStreakLimit = 5;

// Queues the cyclic list's head from the frame kept from its last encode when there is one,
// else encodes it and keeps its frame.
int encodeCyclicRead(Jetter &driver, ExchangeState &state, std::int32_t framing,
                     const VarInfo &head)
{
    CyclicFrameCache &cache = state.cyclicFrames;
    if (const KeptFrame *kept =
            cache.find(head, driver.readVarList.size(), state.readListGeneration, framing)) {
        queueKeptRequest(driver, state.parkedRequests, *kept, head);
        return 1;
    }
    const int frames = wireVariant(framing).encodeRead(driver, head);
    cache.keep(head, driver.requestQueue, framing);
    return frames;
}

// Encodes the head of the list `kind` names and records it as the variable in flight.
// An entry that gives no request is finished at once, so it never holds back the entries
// behind it.
void encodeHead(Jetter &driver, const ComInfo &settings, ExchangeState &state, ListKind kind,
                const QList<VarInfo *> &list)
{
    const VarInfo &head = *list.first();
    state.scheduledGeneration = state.readListGeneration;
    state.scheduledStation = head.station;
    setKindInFlight(driver, kind);

    const std::int32_t framing = readField(settings.framing);
    int frames = 0;
    if (kind == ListKind::Write)
        frames = wireVariant(framing).encodeWrite(driver, head);
    else if (kind == ListKind::OnceRead)
        frames = wireVariant(framing).encodeRead(driver, head);
    else
        frames = encodeCyclicRead(driver, state, framing, head);
    if (frames == 0)
        dropUnencodable(driver, settings, state, kind);
}

void pickAndEncode(Jetter &driver, ComInfo &settings, ExchangeState &state)
{
    if (!driver.writeVarList.isEmpty() && driver.writeStreak < kStreakLimit) {
        encodeHead(driver, settings, state, ListKind::Write, driver.writeVarList);
        ++driver.writeStreak;
    } else if (!driver.onceReadVarList.isEmpty() && driver.onceReadStreak < kStreakLimit) {
        encodeHead(driver, settings, state, ListKind::OnceRead, driver.onceReadVarList);
        ++driver.onceReadStreak;
    } else if (!driver.readVarList.isEmpty()) {
        encodeHead(driver, settings, state, ListKind::CyclicRead, driver.readVarList);
        driver.writeStreak = 0;
        driver.onceReadStreak = 0;
    } else {
        driver.writeStreak = 0;
        driver.onceReadStreak = 0;
        writeField(settings.cycleDone, 1);
    }
}
} // namespace

RequestFrame *scheduleRequest(Jetter &driver)
{
    if (settingsOf(driver) == nullptr)
        return nullptr;
    if (RequestFrame *head = queueHead(driver.requestQueue))
        return head;

    ExchangeState &state = exchangeStateOf(driver);
    {
        // The settings are read again under the lock: a record handed over by another
        // thread before it is the one the encoders count the new variable's replies in.
        ScopedLock lock(driver.listMutex);
        pickAndEncode(driver, *settingsOf(driver), state);
    }
    // An entry dropped because it gave no request may have been a once-read.
    deliverOnceReadReports(driver, state);
    return queueHead(driver.requestQueue);
}
