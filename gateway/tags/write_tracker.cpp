// SPDX-License-Identifier: MIT
#include "gateway/tags/write_tracker.h"

#include <algorithm>

#include "hostcore/driverapi/byte_forms.h"
#include "hostcore/driverapi/result_codes.h"
#include "hostcore/driverapi/wire_limits.h"
#include "hostcore/work/start_requests.h"

namespace {
// Worse outcomes win when the entries of one write end differently.
int rank(WriteOutcome outcome)
{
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
} // namespace

WriteTracker::WriteTracker(const DriverApi &api, const ComInfo &comInfo,
                           const WriteTrackerSettings &settings)
    : api_(api), comInfo_(comInfo), settings_(settings)
{
    timer_ = std::thread([this] { timerLoop(); });
}

WriteTracker::~WriteTracker()
{
    stop();
}

void WriteTracker::write(const HostTag &tag, int first, const std::vector<std::int32_t> &values,
                         WriteDone done)
{
    VariableTarget target;
    target.label = tag.name;
    target.dataType = tag.dataType;
    target.address = tag.address + first;
    target.addressText = QString::number(target.address);
    target.count = static_cast<std::int32_t>(values.size());
    target.tagged = true;
    const WritePlan plan = planWrite(settings_.framing, target, values);
    if (!plan.reachesController || plan.calls.empty()) {
        done(WriteOutcome::Refused, plan.note.isEmpty() ? std::string("the wire carries no such write")
                                                        : plan.note.toStdString());
        return;
    }

    std::unique_lock<std::mutex> lock(mutex_);
    if (stopping_) {
        lock.unlock();
        done(WriteOutcome::Refused, "the gateway is stopping");
        return;
    }
    if (list_.size() + plan.calls.size() > static_cast<std::size_t>(kDriverListLimit)) {
        lock.unlock();
        done(WriteOutcome::Refused, "too many writes are waiting for the controller");
        return;
    }
    const std::uint64_t group = nextGroup_++;
    Group &waiting = groups_[group];
    waiting.done = std::move(done);
    waiting.deadline = std::chrono::steady_clock::now() + settings_.timeout;
    std::vector<Answer> answers;
    for (const RegisterWriteCall &call : plan.calls) {
        const std::int32_t hostId = nextHostId_;
        nextHostId_ = nextHostId_ == INT32_MAX ? 1 : nextHostId_ + 1;
        const std::int32_t size =
            api_.SetRegisterData(tag.name, tag.dataType, call.addressText, settings_.station,
                                 call.data, call.count, hostId, kWriteSubId);
        if (size == 0) {
            // Refused by the driver: counted as failed for the write as a whole.
            waiting.worst = WriteOutcome::Failed;
            continue;
        }
        ++waiting.waiting;
        const Entry entry{hostId, settings_.station, tag.dataType, call.addressText.toInt(),
                          call.count, group};
        if (static_cast<std::size_t>(size) > list_.size()) {
            list_.push_back(entry);
            continue;
        }
        // In the place of the first waiting entry of the same variable, behind the head.
        const auto same = std::find_if(list_.begin() + (list_.empty() ? 0 : 1), list_.end(),
                                       [&](const Entry &kept) {
                                           return kept.station == entry.station &&
                                                  kept.dataType == entry.dataType &&
                                                  kept.address == entry.address &&
                                                  kept.count == entry.count;
                                       });
        if (same == list_.end()) {
            list_.push_back(entry); // not expected: keep following it all the same
            continue;
        }
        std::vector<std::uint64_t> &replacedGroups = replaced_[hostId];
        replacedGroups.push_back(same->group);
        const auto earlier = replaced_.find(same->hostId);
        if (earlier != replaced_.end()) {
            replacedGroups.insert(replacedGroups.end(), earlier->second.begin(),
                                  earlier->second.end());
            replaced_.erase(earlier);
        }
        *same = entry;
    }
    if (waiting.waiting == 0)
        settleOne(group, waiting.worst, answers);
    lock.unlock();
    wake_.notify_all();
    give(answers);
}

void WriteTracker::replyComing()
{
    mutex_.lock();
}

void WriteTracker::answered(const QByteArray &, const VarInfo &result)
{
    std::vector<Answer> answers;
    {
        const std::lock_guard<std::mutex> lock(mutex_, std::adopt_lock);
        const ResultKind kind = resultKind(result.spare);
        const bool finished =
            kind == ResultKind::GivenUp ||
            (kind == ResultKind::Good && comInfo_.receivedReplies >= comInfo_.expectedReplies);
        if (finished && result.hostSubId == kWriteSubId)
            settle(result.hostId,
                   kind == ResultKind::Good ? WriteOutcome::Done : WriteOutcome::Failed, answers);
        if (kind == ResultKind::GivenUp) {
            // The purge after a give-up: every waiting write of the station, or of all.
            std::vector<std::int32_t> purged;
            for (const Entry &entry : list_) {
                if (!settings_.perVariableStation || entry.station == result.station)
                    purged.push_back(entry.hostId);
            }
            for (const std::int32_t hostId : purged)
                settle(hostId, WriteOutcome::Dropped, answers);
        }
    }
    give(answers);
}

void WriteTracker::settle(std::int32_t hostId, WriteOutcome outcome, std::vector<Answer> &answers)
{
    const auto found = std::find_if(list_.begin(), list_.end(),
                                    [&](const Entry &entry) { return entry.hostId == hostId; });
    if (found == list_.end())
        return;
    const std::uint64_t group = found->group;
    list_.erase(found);
    settleOne(group, outcome, answers);
    const auto replaced = replaced_.find(hostId);
    if (replaced == replaced_.end())
        return;
    for (const std::uint64_t earlier : replaced->second)
        settleOne(earlier, WriteOutcome::Superseded, answers);
    replaced_.erase(replaced);
}

void WriteTracker::settleOne(std::uint64_t group, WriteOutcome outcome,
                             std::vector<Answer> &answers)
{
    const auto found = groups_.find(group);
    if (found == groups_.end())
        return; // answered already (a timeout)
    Group &waiting = found->second;
    if (rank(outcome) > rank(waiting.worst))
        waiting.worst = outcome;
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
            continue;
        }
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
        stopping_ = true;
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
