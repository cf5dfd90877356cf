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

RequestFrame *queueHead(const RequestQueue &queue)
{
    return queue.isEmpty() ? nullptr : queue.first();
}

void eraseHead(RequestQueue &queue)
{
    if (!queue.isEmpty())
        delete queue.takeFirst();
}

void retireHead(RequestQueue &queue, std::unique_ptr<RequestFrame> &spare)
{
    if (!queue.isEmpty())
        spare.reset(queue.takeFirst());
}

void clearQueue(RequestQueue &queue)
{
    qDeleteAll(queue);
    queue.clear();
}
