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

#include "jetter/records.h"

typedef QList<RequestFrame *> RequestQueue;

// Appends an owned copy of request; the caller keeps its working record.
void appendRequest(RequestQueue &queue, const RequestFrame &request);

// Appends `request` itself; the queue owns it from now on.
void appendRequest(RequestQueue &queue, std::unique_ptr<RequestFrame> request);

// The request in flight, or null when the queue is empty.
RequestFrame *queueHead(const RequestQueue &queue);

// Destroys the head; the next request becomes the head. Does nothing when empty.
void eraseHead(RequestQueue &queue);

// Removes the head like eraseHead, but keeps the record in `spare` for reuse (destroying
// the spare it held before).
void retireHead(RequestQueue &queue, std::unique_ptr<RequestFrame> &spare);

// Destroys every queued request.
void clearQueue(RequestQueue &queue);

#endif
