// SPDX-License-Identifier: MIT
#include "gateway/http/event_hub.h"

// Fans events out from the publishing thread to the waiting streams. One mutex guards the
// subscriber set, the shared queues and the flags, and one condition variable wakes all waiters,
// each of which then looks at its own queue. Closing is final, since nothing sets closed_ back.
EventHub::Subscription EventHub::subscribe(std::vector<std::string> first)
{
    auto subscription = std::make_shared<Subscriber>();
    for (std::string &event : first)
        subscription->queue.push_back(std::move(event));
    const std::lock_guard<std::mutex> lock(mutex_);
    subscribers_.insert(subscription);
    return subscription;
}

void EventHub::unsubscribe(const Subscription &subscription)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    subscribers_.erase(subscription);
}

void EventHub::publish(const std::string &name, const std::string &data)
{
    const std::string event = "event: " + name + "\ndata: " + data + "\n\n";
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        for (const Subscription &subscriber : subscribers_) {
            // With 1024 events waiting, the new one is dropped and the flag set for good, so the
            // next wait() ends the stream.
            if (subscriber->queue.size() >= kQueued)
                subscriber->overflowed = true;
            else
                subscriber->queue.push_back(event);
        }
    }
    wake_.notify_all();
}

bool EventHub::hasSubscribers() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return !subscribers_.empty();
}

bool EventHub::wait(const Subscription &subscription, std::chrono::steady_clock::time_point until,
                    std::vector<std::string> &out)
{
    std::unique_lock<std::mutex> lock(mutex_);
    wake_.wait_until(lock, until, [&] {
        return closed_ || subscription->overflowed || !subscription->queue.empty();
    });
    // Comes before the queue is looked at, so events still queued at a close or overflow are not
    // delivered. A plain timeout returns true with `out` empty.
    if (closed_ || subscription->overflowed)
        return false;
    out.assign(std::make_move_iterator(subscription->queue.begin()),
               std::make_move_iterator(subscription->queue.end()));
    subscription->queue.clear();
    return true;
}

void EventHub::close()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    wake_.notify_all();
}
