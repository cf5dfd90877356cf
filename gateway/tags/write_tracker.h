// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_TAGS_WRITE_TRACKER_H
#define JETTER_GATEWAY_TAGS_WRITE_TRACKER_H

// Writes that come in through Modbus or MQTT, from their threads, handed to the driver on the
// exchange loop's thread and followed to their outcome (gateway/tags/write_outcome.h).
//
// write() plans the write for the wire, queues it and returns at once: no writer waits for an
// exchange. Before each request the loop asks for (beforeRequest), the tracker hands what is
// queued to the driver through the model of its lists (hostcore/work/driver_lists.h), an
// entry a call, and follows each entry by its WorkId: done or failed when its variable ends,
// dropped when a give-up purges it, superseded when a later write of the same variable takes
// its place while it waits (answered once the one that took its place has its outcome). The
// lock guards only the queue and the writes waiting for an outcome; it is never held across
// a driver call.
//
//   writer threads        write() -> queue                    (the outcome comes later)
//   exchange thread       beforeRequest: queue -> SetRegisterData, each entry's WorkId kept
//                         ComCommunication, send, receive, DataCom
//                         answered: the entries that ended -> outcomes
//
// So a write is handed over only after the exchange running when it came in: one that comes
// while another write of the same variable is in flight goes behind it and is sent in turn;
// it can take the place only of an entry that waits behind the head.
//
// A write of several elements is several entries when the driver keeps one an element; it is
// done when all are, else it takes the worst of their outcomes (failed, dropped, superseded).
// No outcome within the time given is a timeout; an entry answered so is still followed.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "gateway/tags/write_outcome.h"
#include "hostcore/driverapi/byte_forms.h"
#include "hostcore/driverapi/wire_framing.h"
#include "hostcore/exchange/exchange_observer.h"
#include "hostcore/work/driver_lists.h"
#include "hostcore/work/host_tag.h"

struct WriteTrackerSettings {
    WireFraming framing = WireFraming::Delimited;
    std::int32_t station = 1;
    std::chrono::milliseconds timeout{2000};
};

class WriteTracker : public ExchangeObserver {
public:
    // `lists` is the loop's model of the driver's lists, used on the loop's thread only.
    WriteTracker(DriverLists &lists, const WriteTrackerSettings &settings);
    ~WriteTracker() override;
    WriteTracker(const WriteTracker &) = delete;
    WriteTracker &operator=(const WriteTracker &) = delete;

    // Any thread: writes `values` to the tag's elements from `first` on; `done` is called
    // exactly once, maybe before this returns, maybe on the loop's or the timer's thread.
    void write(const HostTag &tag, int first, const std::vector<std::int32_t> &values,
               WriteDone done);
    // The same to the tag of `station`, on a line of several (per-variable stations).
    void write(const HostTag &tag, std::int32_t station, int first,
               const std::vector<std::int32_t> &values, WriteDone done);

    // Answers every write still waiting with a timeout and ends the timer; no write is taken
    // after it.
    void stop();

    // Writes answered so far with `outcome`, from any thread.
    std::uint64_t outcomes(WriteOutcome outcome) const
    {
        return outcomes_[static_cast<std::size_t>(outcome)];
    }

    void beforeRequest() override;
    void answered(const QByteArray &reply, const ExchangeResult &result) override;

private:
    struct Call { // one entry of a queued write
        std::uint64_t group;
        QString name;
        std::int32_t dataType;
        std::int32_t station;
        RegisterWriteCall call;
    };
    struct Group { // one write, with its entries' outcomes so far
        WriteDone done;
        int waiting = 0;
        WriteOutcome worst = WriteOutcome::Done;
        std::chrono::steady_clock::time_point deadline;
    };
    struct Settled { // an outcome for a group, found on the loop's thread
        std::uint64_t group;
        WriteOutcome outcome;
    };
    using Answer = std::pair<WriteDone, WriteOutcome>;

    // Loop's thread: the entry's outcome, and that of the entries it took the place of.
    void settle(WorkId entry, WriteOutcome outcome, std::vector<Settled> &settled);
    // With the lock held.
    void settleOne(const Settled &settled, std::vector<Answer> &answers);
    void apply(const std::vector<Settled> &settled, int entriesGone);
    void timerLoop();
    static void give(std::vector<Answer> &answers);

    DriverLists &lists_;
    WriteTrackerSettings settings_;

    // The loop's thread only.
    std::unordered_map<WorkId, std::uint64_t> entries_;               // entry: its write
    std::unordered_map<WorkId, std::vector<std::uint64_t>> replaced_; // entry: writes it took over
    WorkId nextEntry_ = 1;
    std::int32_t nextHostId_ = 1;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Call> queued_;
    std::map<std::uint64_t, Group> groups_;
    std::size_t entriesWaiting_ = 0; // queued, or in the driver's write list
    std::uint64_t nextGroup_ = 1;
    bool stopping_ = false;
    std::thread timer_;
    std::array<std::atomic<std::uint64_t>, 6> outcomes_{}; // by WriteOutcome
};

#endif
