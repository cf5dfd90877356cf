// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_HTTP_EVENT_HUB_H
#define JETTER_GATEWAY_HTTP_EVENT_HUB_H

// The server-sent events of /api/events, handed from the exchange loop's thread to every open
// stream. Each stream has a queue of its own of at most kQueued events: a client that reads
// more slowly than the line changes falls behind, and once its queue is full its stream ends
// (the browser's EventSource connects again and starts from a fresh snapshot). So the loop
// never waits for a client, and a stream's memory is bounded.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class EventHub {
public:
    static constexpr std::size_t kQueued = 1024;

    struct Subscriber {
        std::deque<std::string> queue;
        bool overflowed = false;
    };
    using Subscription = std::shared_ptr<Subscriber>;

    // A new stream, with `first` queued (its snapshot).
    Subscription subscribe(std::vector<std::string> first);
    void unsubscribe(const Subscription &subscription);

    // One event, "event: NAME\ndata: JSON\n\n", to every stream.
    void publish(const std::string &name, const std::string &data);
    bool hasSubscribers() const;

    // Waits until events come, `until` passes or the hub closes; false when the stream must
    // end (closed, or its queue overflowed). The events are moved into `out`.
    bool wait(const Subscription &subscription, std::chrono::steady_clock::time_point until,
              std::vector<std::string> &out);
    // Ends every wait, now and later.
    void close();

private:
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::set<Subscription> subscribers_;
    bool closed_ = false;
};

#endif
