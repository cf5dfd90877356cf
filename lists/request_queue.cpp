#include "lists/request_queue.h"

#include <QtAlgorithms>

#include <memory>

void appendRequest(RequestQueue &queue, const RequestFrame &request)
{
    std::unique_ptr<RequestFrame> copy(new RequestFrame(request));
    queue.append(copy.get());
    copy.release();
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

void clearQueue(RequestQueue &queue)
{
    qDeleteAll(queue);
    queue.clear();
}
