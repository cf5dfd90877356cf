// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_TAGS_WRITE_TRACKER_H
#define JETTER_GATEWAY_TAGS_WRITE_TRACKER_H

// Writes that come in through Modbus or MQTT, from their threads, handed to the driver through
// SetRegisterData and followed to their outcome (tags/write_outcome.h) on the exchange loop's
// thread.
//
// Each write list entry carries a hostId of its own, which comes back in the result record
// when the driver finishes it. The tracker keeps a copy of the order of the driver's write
// list: SetRegisterData returns the list's size, so each call shows whether it added an
// entry or put its value in the place of the waiting entry of the same station, type,
// address and count (never the head, which may be in flight): the one replaced is superseded,
// and is answered when the one that replaced it has its outcome. After any variable is given
// up the driver purges the waiting writes of its station (of all stations without
// per-variable stations): those are dropped. For the copy to hold, no entry may be added
// while DataCom runs: the loop tells the tracker before and after each call
// (replyComing/answered), and the tracker holds its lock in between.
//
// A write of several elements is several entries when the driver keeps one an element; it is
// done when all are, else it takes the worst of their outcomes (failed, dropped, superseded).
// No outcome within the time given is a timeout; an entry answered so is still followed, so
// that the copy of the list stays true.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "gateway/tags/write_outcome.h"
#include "hostcore/driverapi/driver_library.h"
#include "hostcore/driverapi/wire_framing.h"
#include "hostcore/exchange/exchange_observer.h"
#include "hostcore/work/host_tag.h"

struct WriteTrackerSettings {
    WireFraming framing = WireFraming::Delimited;
    std::int32_t station = 1;
    bool perVariableStation = false;
    std::chrono::milliseconds timeout{2000};
};

class WriteTracker : public ExchangeObserver {
public:
    // `settings` is the loop's ComInfo: the tracker reads its reply counters on the loop's
    // thread.
    WriteTracker(const DriverApi &api, const ComInfo &comInfo, const WriteTrackerSettings &settings);
    ~WriteTracker() override;
    WriteTracker(const WriteTracker &) = delete;
    WriteTracker &operator=(const WriteTracker &) = delete;

    // Any thread: writes `values` to the tag's elements from `first` on; `done` is called
    // exactly once, maybe before this returns, maybe on the loop's or the timer's thread.
    void write(const HostTag &tag, int first, const std::vector<std::int32_t> &values,
               WriteDone done);

    // Answers every write still waiting with a timeout and ends the timer; no write is taken
    // after it.
    void stop();

    void replyComing() override;
    void answered(const QByteArray &reply, const VarInfo &result) override;

private:
    struct Entry {
        std::int32_t hostId;
        std::int32_t station, dataType, address, count;
        std::uint64_t group;
    };
    struct Group {
        WriteDone done;
        int waiting = 0;
        WriteOutcome worst = WriteOutcome::Done;
        std::chrono::steady_clock::time_point deadline;
    };
    using Answer = std::pair<WriteDone, WriteOutcome>;

    // With the lock held: the entry's outcome, and that of the entries it replaced.
    void settle(std::int32_t hostId, WriteOutcome outcome, std::vector<Answer> &answers);
    void settleOne(std::uint64_t group, WriteOutcome outcome, std::vector<Answer> &answers);
    void timerLoop();
    static void give(std::vector<Answer> &answers);

    const DriverApi &api_;
    const ComInfo &comInfo_;
    WriteTrackerSettings settings_;

    std::mutex mutex_; // held by the loop's thread from replyComing() to answered()
    std::condition_variable wake_;
    std::vector<Entry> list_;                                     // the driver's write list
    std::map<std::int32_t, std::vector<std::uint64_t>> replaced_; // hostId: groups it replaced
    std::map<std::uint64_t, Group> groups_;
    std::int32_t nextHostId_ = 1;
    std::uint64_t nextGroup_ = 1;
    bool stopping_ = false;
    std::thread timer_;
};

#endif
