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
    if (!queue.isEmpty())
        delete queue.takeFirst();
}

void retireHeadParking(RequestQueue &queue, RequestQueue &parked)
{
    if (queue.isEmpty())
        return;
    std::unique_ptr<RequestFrame> head(queue.takeFirst());
    if (parked.size() < kParkedLimit)
        appendRequest(parked, std::move(head));
}

void clearQueue(RequestQueue &queue)
{
    qDeleteAll(queue);
    queue.clear();
}
