// SPDX-License-Identifier: MIT
#include "gateway/publish/tag_change_queue.h"

#include <thread>
#include <utility>

// Hands the latest value of each changed tag from one thread to another under a single mutex.
// push() fills the tag's slot and notes its turn in `order_`; take() swaps the slots out in that
// order. Pushing tags 3, 1, 3 gives 3 with its second value, then 1, and counts one coalesced
// change.
TagChangeQueue::TagChangeQueue(std::size_t tags, std::chrono::microseconds gather)
    : gather_(gather), slots_(tags)
{
    order_.reserve(tags);
}

void TagChangeQueue::push(int tag, const TagValue &value)
{
    if (tag < 0 || static_cast<std::size_t>(tag) >= slots_.size())
        return;
    bool wake = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        Slot &slot = slots_[static_cast<std::size_t>(tag)];
        slot.value = value;
        if (slot.waiting) {
            ++coalesced_;
        } else {
            slot.waiting = true;
            order_.push_back(tag);
        }
        // Read and cleared under the lock, so of several pushes only the first wakes the taker.
        wake = takerWaiting_;
        takerWaiting_ = false;
    }
    if (wake)
        wake_.notify_one();
}

bool TagChangeQueue::take(std::vector<TagChange> &changes, std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (order_.empty() && !closed_) {
        takerWaiting_ = true;
        wake_.wait_for(lock, wait, [this] { return !order_.empty() || closed_; });
        takerWaiting_ = false;
        // The changes that follow the first gather without waking anyone.
        if (!order_.empty() && !closed_ && gather_ > std::chrono::microseconds::zero()) {
            // The lock is released for the sleep, or push() would block for the whole gathering
            // time.
            lock.unlock();
            std::this_thread::sleep_for(gather_);
            lock.lock();
        }
    }
    // Resized, not cleared, and swapped: the values of the last take keep their vectors'
    // room for the slots, which the next push writes over.
    changes.resize(order_.size());
    for (std::size_t i = 0; i < order_.size(); ++i) {
        Slot &slot = slots_[static_cast<std::size_t>(order_[i])];
        changes[i].tag = order_[i];
        std::swap(changes[i].value, slot.value);
        slot.waiting = false;
    }
    order_.clear();
    // A timeout gives true with no changes; false needs both an empty list and a closed queue.
    return !changes.empty() || !closed_;
}

void TagChangeQueue::close()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
    }
    wake_.notify_all();
}

std::uint64_t TagChangeQueue::coalesced() const
{
    const std::lock_guard<std::mutex> lock(mutex_);
    return coalesced_;
}
