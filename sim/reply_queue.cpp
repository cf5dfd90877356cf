// SPDX-License-Identifier: MIT
#include "sim/reply_queue.h"

// Bytes leave in the order their replies were added. add() fixes a reply's start through the line,
// takeDue() drains the deque from its front, and the front's sent count carries the progress from
// one call to the next.
void SimReplyQueue::add(const std::vector<SimReply> &replies, SimLine &line,
                        Clock::time_point requestEnd)
{
    for (const SimReply &reply : replies) {
        const Clock::time_point start = line.replyStart(
            requestEnd, std::chrono::milliseconds(reply.delayMs), reply.bytes.size());
        // An empty reply has still gone through replyStart(), but it is not queued, so the front
        // always has a byte left for nextDue() to time.
        if (!reply.bytes.empty())
            replies_.push_back({start, reply.bytes, 0});
    }
}

std::optional<SimReplyQueue::Clock::time_point> SimReplyQueue::nextDue(const SimLine &line) const
{
    if (replies_.empty())
        return std::nullopt;
    const Outgoing &front = replies_.front();
    return line.byteDue(front.start, front.sent);
}

void SimReplyQueue::takeDue(const SimLine &line, Clock::time_point now,
                            std::vector<std::uint8_t> &bytes)
{
    while (!replies_.empty()) {
        Outgoing &front = replies_.front();
        std::size_t due = front.sent;
        while (due < front.bytes.size() && line.byteDue(front.start, due) <= now)
            ++due;
        bytes.insert(bytes.end(), front.bytes.begin() + static_cast<std::ptrdiff_t>(front.sent),
                     front.bytes.begin() + static_cast<std::ptrdiff_t>(due));
        front.sent = due;
        // Bytes are still held back, so no later reply may overtake this one.
        if (front.sent < front.bytes.size())
            return;
        replies_.pop_front();
    }
}
