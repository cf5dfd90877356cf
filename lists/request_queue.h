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

#include <memory>
#include <utility>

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

// retireHead for every queue but one of a single request with nothing parked.
void retireHeadParking(RequestQueue &queue, RequestQueue &parked);

// Removes the head like eraseHead, but keeps the record in `parked` for reuse, up to
// kParkedLimit records (the ones beyond are destroyed). A queue of one request is swapped
// whole with an empty `parked`, which moves no entries and calls nothing in Qt; inline,
// since that is every one-frame exchange.
inline void retireHead(RequestQueue &queue, RequestQueue &parked)
{
    if (queue.size() == 1 && parked.isEmpty()) {
        queue.swap(parked);
        return;
    }
    retireHeadParking(queue, parked);
}

// Appends a record filled by `fill(RequestFrame &)`, a parked one when there is one, else
// a new one. An empty queue takes a single parked record by swapping the lists back, the
// reverse of retireHead, so a one-request variable keeps one record and one list block.
template <typename Fill> void appendParked(RequestQueue &queue, RequestQueue &parked, Fill fill)
{
    if (queue.isEmpty() && parked.size() == 1) {
        fill(*parked.first());
        queue.swap(parked);
        return;
    }
    std::unique_ptr<RequestFrame> request(parked.isEmpty() ? new RequestFrame
                                                           : parked.takeLast());
    fill(*request);
    appendRequest(queue, std::move(request));
}

// The most records retireHead keeps: enough for a variable of several frames, and a bound
// on what a variable of thousands of frames leaves behind.
constexpr int kParkedLimit = 16;

// Destroys every queued request.
void clearQueue(RequestQueue &queue);

#endif
