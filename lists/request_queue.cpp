// SPDX-License-Identifier: MIT
#include "lists/request_queue.h"

#include <QtAlgorithms>

#include <memory>

void appendRequest(RequestQueue &queue, const RequestFrame &request)
{
    appendRequest(queue, std::unique_ptr<RequestFrame>(new RequestFrame(request)));
}

void appendRequest(RequestQueue &queue, std::unique_ptr<RequestFrame> request)
{
    queue.append(request.get());
    request.release();
}

void eraseHead(RequestQueue &queue)
{
    if (queue.isEmpty())
        return;
    std::unique_ptr<RequestFrame> head(queue.first());
    queue.removeAt(0);
}

void retireHeadParking(RequestQueue &queue, ParkedRequests &parked)
{
    if (queue.isEmpty())
        return;
    // removeAt calls Qt once; takeFirst goes through erase as well.
    std::unique_ptr<RequestFrame> head(queue.first());
    queue.removeAt(0);
    if (parked.size() < kParkedLimit) {
        parked.records.push_back(head.get());
        head.release();
    }
}

RequestFrame *takeSingleParked(ParkedRequests &parked)
{
    RequestFrame *record = parked.single.first();
    parked.single.removeAt(0);
    return record;
}

void clearQueue(RequestQueue &queue)
{
    qDeleteAll(queue);
    queue.clear();
}
