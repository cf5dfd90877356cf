// SPDX-License-Identifier: MIT
#ifndef JETTER_REQUEST_QUEUE_H
#define JETTER_REQUEST_QUEUE_H

// The queue of built requests: an ordered list of RequestFrame records that it owns.
// Index 0 is the head, the request in flight. Only the exchange thread uses it
// (ComCommunication, DataCom and what they call), so it has no lock of its own.
//
//   encoder --append--> [ head | ... ] --head--> host sends head.frame
//                          ^ erase head after a good reply; clear after a final failure
//
// A pointer to the head stays valid until erase or clear removes that record.

#include <QList>

#include <cstddef>
#include <memory>
#include <utility>

#include "core/parked_requests.h"
#include "jetter/records.h"

typedef QList<RequestFrame *> RequestQueue;

// Appends an owned copy of request; the caller keeps its working record.
void appendRequest(RequestQueue &queue, const RequestFrame &request);

// Appends `request` itself; the queue owns it from now on.
void appendRequest(RequestQueue &queue, std::unique_ptr<RequestFrame> request);

// The request in flight, or null when the queue is empty. Inline: every exchange asks
// for it several times.
inline RequestFrame *queueHead(const RequestQueue &queue)
{
    return queue.isEmpty() ? nullptr : queue.first();
}

// Destroys the head; the next request becomes the head. Does nothing when empty.
void eraseHead(RequestQueue &queue);

// retireHead for every queue but one of a single request with nothing in parked.single.
void retireHeadParking(RequestQueue &queue, ParkedRequests &parked);

// The most records retireHead keeps: enough for a variable of several frames, and a bound
// on what a variable of thousands of frames leaves behind.
constexpr int kParkedLimit = 16;

// Removes the head like eraseHead, but keeps the record in `parked` for reuse, up to
// kParkedLimit records (the ones beyond are destroyed). A queue of one request is swapped
// whole with an empty parked.single, which moves no entries and calls nothing in Qt;
// inline, since that is every one-frame exchange.
inline void retireHead(RequestQueue &queue, ParkedRequests &parked)
{
    if (queue.size() == 1 && parked.single.isEmpty() &&
        parked.records.size() < static_cast<std::size_t>(kParkedLimit)) {
        queue.swap(parked.single);
        return;
    }
    retireHeadParking(queue, parked);
}

// The record of parked.single when the queue is not empty, taken out of its list.
RequestFrame *takeSingleParked(ParkedRequests &parked);

// A parked record taken out of `parked`, or a new one when none is parked.
inline std::unique_ptr<RequestFrame> takeParked(ParkedRequests &parked)
{
    if (!parked.records.empty()) {
        std::unique_ptr<RequestFrame> record(parked.records.back());
        parked.records.pop_back();
        return record;
    }
    if (!parked.single.isEmpty())
        return std::unique_ptr<RequestFrame>(takeSingleParked(parked));
    return std::unique_ptr<RequestFrame>(new RequestFrame);
}

// Appends a record filled by `fill(RequestFrame &)`, a parked one when there is one, else
// a new one. An empty queue takes a single parked record by swapping the lists back, the
// reverse of retireHead, so a one-request variable keeps one record and one list block.
template <typename Fill> void appendParked(RequestQueue &queue, ParkedRequests &parked, Fill fill)
{
    if (queue.isEmpty() && parked.single.size() == 1) {
        fill(*parked.single.first());
        queue.swap(parked.single);
        return;
    }
    std::unique_ptr<RequestFrame> request = takeParked(parked);
    fill(*request);
    appendRequest(queue, std::move(request));
}

// Appends `count` records (at most kParkedLimit), record k filled by `fill(RequestFrame &,
// k)`, parked ones first, in one call into Qt rather than one a record.
template <typename Fill>
void appendParkedRecords(RequestQueue &queue, ParkedRequests &parked, int count, Fill fill)
{
    QList<RequestFrame *> &gathered = parked.gathered;
    while (gathered.size() < count)
        gathered.append(nullptr);
    if (gathered.size() > count)
        gathered.erase(gathered.begin() + count, gathered.end());
    int filled = 0;
    try {
        for (; filled < count; ++filled) {
            std::unique_ptr<RequestFrame> record = takeParked(parked);
            fill(*record, filled);
            gathered[filled] = record.release();
        }
    } catch (...) {
        for (int k = 0; k < filled; ++k)
            delete gathered.at(k);
        throw;
    }
    queue.append(gathered);
}

// Destroys every queued request.
void clearQueue(RequestQueue &queue);

#endif
