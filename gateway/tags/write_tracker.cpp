// SPDX-License-Identifier: MIT
#include "gateway/tags/write_tracker.h"

#include <algorithm>
#include <climits>

#include "hostcore/driverapi/wire_limits.h"

namespace {
// Worse outcomes win when the entries of one write end differently.
int rank(WriteOutcome outcome)
{
    // Only the order of the numbers counts. Done is lowest because a group starts with it, so any
    // other outcome replaces it. Settled entries bring Done, Superseded, Dropped or Failed;
    // Timeout and Refused are answered without passing through here.
    switch (outcome) {
    case WriteOutcome::Done:
        return 0;
    case WriteOutcome::Superseded:
        return 1;
    case WriteOutcome::Dropped:
        return 2;
    case WriteOutcome::Timeout:
        return 3;
    case WriteOutcome::Failed:
        return 4;
    case WriteOutcome::Refused:
        break;
    }
    return 5;
}

// A variable given up and one for which no frame could be made both count as failed; only a purge
// is told apart.
WriteOutcome outcomeOf(WorkEnd end)
{
    switch (end) {
    case WorkEnd::Done:
        return WriteOutcome::Done;
    case WorkEnd::Purged:
        return WriteOutcome::Dropped;
    case WorkEnd::GivenUp:
    case WorkEnd::NoFrame:
        break;
    }
    return WriteOutcome::Failed;
}
} // namespace

WriteTracker::WriteTracker(DriverLists &lists, const WriteTrackerSettings &settings)
    : lists_(lists), settings_(settings)
{
    // Started in the body, not in the initializer list, because the loop uses members that must
    // all be constructed first.
    timer_ = std::thread([this] { timerLoop(); });
}

WriteTracker::~WriteTracker()
{
    stop();
}

void WriteTracker::write(const HostTag &tag, int first, const std::vector<std::int32_t> &values,
                         WriteDone answer)
{
    write(tag, settings_.station, first, values, std::move(answer));
}

void WriteTracker::write(const HostTag &tag, std::int32_t station, int first,
                         const std::vector<std::int32_t> &values, WriteDone answer)
{
    // Each answer passes through this wrapper, refusals and timeouts included, so the counters
    // cover every write. The count goes up first: a callback that reads outcomes() finds its own
    // write in it.
    WriteDone done = [this, answer = std::move(answer)](WriteOutcome outcome,
                                                        const std::string &reason) {
        ++outcomes_[static_cast<std::size_t>(outcome)];
        answer(outcome, reason);
    };
    VariableTarget target;
    target.label = tag.name;
    target.dataType = tag.dataType;
    target.address = tag.address + first;
    target.addressText = QString::number(target.address);
    target.count = static_cast<std::int32_t>(values.size());
    target.tagged = true;
    const WritePlan plan = planWrite(settings_.framing, target, values);
    // Refused before the lock is taken and before a group exists, so there is nothing to undo.
    if (!plan.reachesController || plan.calls.empty()) {
        done(WriteOutcome::Refused, plan.note.isEmpty()
                                        ? std::string("the wire carries no such write")
                                        : plan.note.toStdString());
        return;
    }

    std::unique_lock<std::mutex> lock(mutex_);
    if (stopping_) {
        // The callback is the caller's code. Called with the lock held, it would deadlock as soon
        // as it called write() again.
        lock.unlock();
        done(WriteOutcome::Refused, "the gateway is stopping");
        return;
    }
    // A write is taken whole or not at all: with three places left, one of four calls is refused
    // and none of its calls is queued.
    if (entriesWaiting_ + plan.calls.size() > static_cast<std::size_t>(kDriverListLimit)) {
        lock.unlock();
        done(WriteOutcome::Refused, "too many writes are waiting for the controller");
        return;
    }
    // Group numbers are not used again, so an entry that ends after its write timed out finds no
    // group instead of a stranger's.
    const std::uint64_t group = nextGroup_++;
    Group &waiting = groups_[group];
    waiting.done = std::move(done);
    waiting.waiting = static_cast<int>(plan.calls.size());
    // The time runs from here, so waiting in the queue counts as well as the exchange.
    waiting.deadline = std::chrono::steady_clock::now() + settings_.timeout;
    for (const RegisterWriteCall &call : plan.calls)
        queued_.push_back({group, tag.name, tag.dataType, station, call});
    entriesWaiting_ += plan.calls.size();
    lock.unlock();
    // The timer may be sleeping for up to an hour; it has to wake to take the new deadline into
    // account.
    wake_.notify_all();
}

void WriteTracker::beforeRequest()
{
    std::vector<Call> calls;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (queued_.empty())
            return;
        // The swap empties the queue in one step, so the driver calls below run without the lock
        // and writers are not held up by them.
        calls.swap(queued_);
    }
    std::vector<Settled> settled;
    int gone = 0; // entries that never went into the driver's list
    for (const Call &call : calls) {
        const WorkId entry = nextEntry_++;
        const std::int32_t hostId = nextHostId_;
        // Starts again at 1 after INT32_MAX, which avoids a signed overflow and keeps the number
        // positive.
        nextHostId_ = nextHostId_ == INT32_MAX ? 1 : nextHostId_ + 1;
        const WriteAdded added =
            lists_.addWrite(entry, call.name, call.dataType, call.call.addressText, call.station,
                            call.call.data, call.call.count, hostId);
        switch (added.outcome) {
        case WriteAdd::Added:
            entries_[entry] = call.group;
            break;
        case WriteAdd::Merged: {
            entries_[entry] = call.group;
            // The entry whose place this one took is superseded once this one has its outcome,
            // and so are the ones that entry had taken over.
            std::vector<std::uint64_t> &over = replaced_[entry];
            const auto earlier = entries_.find(*added.superseded);
            if (earlier != entries_.end()) {
                over.push_back(earlier->second);
                entries_.erase(earlier);
            }
            // Chains are carried along. If B replaced A and C now replaces B, C's list becomes B,
            // A; both are answered as superseded when C ends.
            const auto chain = replaced_.find(*added.superseded);
            if (chain != replaced_.end()) {
                over.insert(over.end(), chain->second.begin(), chain->second.end());
                replaced_.erase(chain);
            }
            ++gone; // one entry of the list now serves two writes
            break;
        }
        case WriteAdd::ListFull:
            settled.push_back({call.group, WriteOutcome::Dropped});
            ++gone;
            break;
        case WriteAdd::Refused:
        case WriteAdd::ImageOnly:
            // Refused by the driver, or not sent: counted as failed for the write as a whole.
            settled.push_back({call.group, WriteOutcome::Failed});
            ++gone;
            break;
        }
    }
    // Needed even with nothing settled: a merge alone changes the number of waiting entries.
    apply(settled, gone);
}

void WriteTracker::answered(const QByteArray &, const ExchangeResult &result)
{
    if (result.writes.empty())
        return;
    std::vector<Settled> settled;
    int gone = 0;
    for (const EndedWork &ended : result.writes) {
        // An entry this tracker does not follow is skipped. settle() relies on this check, since
        // it uses the entry it looks up without testing it.
        if (entries_.count(ended.id) == 0)
            continue;
        settle(ended.id, outcomeOf(ended.end), settled);
        ++gone;
    }
    apply(settled, gone);
}

void WriteTracker::settle(WorkId entry, WriteOutcome outcome, std::vector<Settled> &settled)
{
    const auto found = entries_.find(entry);
    settled.push_back({found->second, outcome});
    entries_.erase(found);
    const auto replaced = replaced_.find(entry);
    if (replaced == replaced_.end())
        return;
    for (const std::uint64_t earlier : replaced->second)
        settled.push_back({earlier, WriteOutcome::Superseded});
    replaced_.erase(replaced);
}

void WriteTracker::apply(const std::vector<Settled> &settled, int entriesGone)
{
    std::vector<Answer> answers;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The subtraction is capped because the count is unsigned: going below zero would wrap to
        // a huge number and have later writes refused.
        entriesWaiting_ -=
            std::min<std::size_t>(entriesWaiting_, static_cast<std::size_t>(entriesGone));
        for (const Settled &one : settled)
            settleOne(one, answers);
    }
    // Outside the lock, as the callbacks may call write().
    give(answers);
}

void WriteTracker::settleOne(const Settled &settled, std::vector<Answer> &answers)
{
    const auto found = groups_.find(settled.group);
    if (found == groups_.end())
        return; // answered already (a timeout)
    Group &waiting = found->second;
    if (rank(settled.outcome) > rank(waiting.worst))
        waiting.worst = settled.outcome;
    // The write is answered with its last entry. Two entries ending Failed and then Done leave 1,
    // then 0, and the answer is Failed.
    if (--waiting.waiting > 0)
        return;
    answers.emplace_back(std::move(waiting.done), waiting.worst);
    groups_.erase(found);
}

void WriteTracker::timerLoop()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        const auto now = std::chrono::steady_clock::now();
        auto next = now + std::chrono::hours(1);
        std::vector<Answer> answers;
        for (auto it = groups_.begin(); it != groups_.end();) {
            if (it->second.deadline <= now) {
                answers.emplace_back(std::move(it->second.done), WriteOutcome::Timeout);
                it = groups_.erase(it);
            } else {
                next = std::min(next, it->second.deadline);
                ++it;
            }
        }
        if (!answers.empty()) {
            lock.unlock();
            give(answers);
            lock.lock();
            // The lock was open while the answers went out, so writes or a stop may have come in
            // and `next` may be out of date. The groups are gone through again before any wait.
            continue;
        }
        // A wake-up without cause does no harm, since each round works out the deadlines afresh.
        wake_.wait_until(lock, next);
    }
}

void WriteTracker::stop()
{
    std::vector<Answer> answers;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ && !timer_.joinable())
            return;
        // Set under the lock so that the timer cannot miss it between its test and its wait. The
        // join comes after the lock is released, because the timer needs the lock to leave its
        // loop. An answer running on the timer's thread must not call stop(), which would make
        // that thread join itself.
        stopping_ = true;
        queued_.clear();
        for (auto &[group, waiting] : groups_)
            answers.emplace_back(std::move(waiting.done), WriteOutcome::Timeout);
        groups_.clear();
    }
    wake_.notify_all();
    if (timer_.joinable())
        timer_.join();
    give(answers);
}

void WriteTracker::give(std::vector<Answer> &answers)
{
    for (Answer &answer : answers) {
        if (answer.first)
            answer.first(answer.second, std::string());
    }
    answers.clear();
}
