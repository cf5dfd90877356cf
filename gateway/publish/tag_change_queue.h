// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_PUBLISH_TAG_CHANGE_QUEUE_H
#define JETTER_GATEWAY_PUBLISH_TAG_CHANGE_QUEUE_H

// The tags' changes on their way from the exchange loop to a publisher's own thread (MQTT,
// and whatever else publishes the tags): the loop hands a change over and goes on, never
// waiting for the publisher or what the publisher waits for (a broker, a client).
//
// It holds one slot a tag, so it is bounded by the number of tags: a change of a tag whose
// last change is still waiting takes that one's place (its value, its quality) and keeps its
// turn; the publisher gets each waiting tag once, with its latest value, in the order the
// tags first changed since it last took them. No change is lost but one that a later change
// of the same tag replaced.
//
//   loop thread:      push(tag, value)  - copies the value into the tag's slot
//   publisher thread: take(changes, ..) - waits for changes, lets more gather for a moment
//                                         (`gather`), takes every waiting one
//   either:           close()           - take() returns what is left, then false
//
// A push wakes the taker only when it waits for a first change; while it lets changes gather
// no push wakes it. So the loop makes at most one wake-up (a system call, and the other
// thread's start on another core) a gathering time, not one a change.
//
// Several queues may be fed from one loop (one a publisher); each is used by one pusher and
// one taker.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "hostcore/tags/tag_value.h"

struct TagChange {
    int tag = 0;
    TagValue value;
};

class TagChangeQueue {
public:
    // `gather`: how long take() lets changes gather after the first, which is how much later
    // a change may go out than it would at once.
    explicit TagChangeQueue(std::size_t tags,
                            std::chrono::microseconds gather = std::chrono::milliseconds(2));

    // The latest value of `tag` (0 to tags - 1; others are ignored). Never waits but for the
    // short copy the taker may be making at the same time.
    void push(int tag, const TagValue &value);

    // Waits up to `wait` for a change, then moves every waiting change into `changes` (which
    // is emptied first; its room is kept, and so are the values' rooms where they can be).
    // False once closed and nothing is left.
    bool take(std::vector<TagChange> &changes, std::chrono::milliseconds wait);

    // take() returns what is waiting without waiting, and false after it.
    void close();

    // Changes that took the place of a waiting one of the same tag, since the start.
    std::uint64_t coalesced() const;

private:
    struct Slot {
        TagValue value;
        bool waiting = false;
    };

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    const std::chrono::microseconds gather_;
    std::vector<Slot> slots_;
    std::vector<int> order_; // the waiting tags, in the order they first changed
    bool closed_ = false;
    bool takerWaiting_ = false; // only then does push() wake it: no system call a change
    std::uint64_t coalesced_ = 0;
};

#endif
