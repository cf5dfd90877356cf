// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_WORK_DRIVER_LISTS_H
#define JETTER_HOSTCORE_WORK_DRIVER_LISTS_H

// The programs' one model of the driver's write and once-read lists. Every call that hands
// the driver work (SetRegisterData, AddListOnceReadVar, ReCreatReadVarList) and every
// exchange call (ComCommunication, DataCom) goes through it, on the exchange thread only, so
// that it keeps each list's order as the driver does and tells from what the driver returns
// what a call did:
//
//   a write          appended; merged into the waiting entry of the same station, type,
//                    address and count, which is superseded (never the head, which is in
//                    flight or the next to go, even before it is sent); dropped at 1024
//                    entries; refused (0); or only the image changed (setRegisterMode not 2)
//   a once-read      appended; the same once-read waits already; dropped at 1024; refused
//   an exchange      whether the variable in flight finished; the write or once-read that
//                    ended with it; what a give-up purged: every waiting write and once-read
//                    of its station, or of every station without per-variable stations
//
// The driver sends the head of a list and removes it when it ends, well or given up; an
// entry that gives no frame is removed when its turn comes, without a result (a write: the
// model learns of it from the list's size after a call that sent nothing; a once-read: from
// the callback). The callback's reports come back with the call they were delivered in: the
// model registers the callback and collects them while its own call runs.
//
// A WorkId is the caller's name for one write list entry or once-read; the model hands it
// back with every outcome, so that a program keeps its own records by it.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <list>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include "hostcore/driverapi/driver_library.h"
#include "hostcore/driverapi/result_codes.h"
#include "hostcore/work/host_tag.h"

using WorkId = std::uint64_t;

// The hostSubId of every write the model hands over; cyclic entries carry the rebuild's -1,
// once-reads a hostSubId of 0 or more of the caller's.
constexpr std::int32_t kWriteSubId = -2;
constexpr std::int32_t kCyclicSubId = -1;

enum class WriteAdd {
    Added,     // appended to the write list
    Merged,    // took the place of the waiting entry of the same variable
    ListFull,  // the list held 1024 entries and none to merge into: dropped
    Refused,   // the driver refused the call (address text, count, no settings)
    ImageOnly, // setRegisterMode is not 2: the image changed, nothing is sent
};

struct WriteAdded {
    WriteAdd outcome = WriteAdd::Refused;
    std::optional<WorkId> superseded; // Merged: the entry whose place it took
};

enum class OnceReadAdd {
    Added,    // appended to the once-read list
    Waiting,  // the same once-read (hostId, hostSubId, station, type, address, count) waits
    ListFull, // the list held 1024 entries: dropped
    Refused,  // the driver refused it (address text, no settings)
};

enum class WorkEnd {
    Done,    // finished well
    GivenUp, // its own failures gave it up
    Purged,  // another variable of its station (or any) was given up
    NoFrame, // it gives no frame, and the driver dropped it when its turn came
};

struct EndedWork {
    WorkId id = 0;
    WorkEnd end = WorkEnd::Done;
};

// The work that ended in one call: nearly always one entry or none, kept without an
// allocation; the many of a purge go on the heap.
class EndedWorkList {
public:
    EndedWorkList() {}
    EndedWorkList(const EndedWorkList &other) : heap_(other.heap_), size_(other.size_)
    {
        for (std::size_t i = 0; i < size_ && i < kInline; ++i)
            new (&inline_.entries[i]) EndedWork(other.inline_.entries[i]);
    }
    EndedWorkList &operator=(const EndedWorkList &other)
    {
        if (this != &other) {
            heap_ = other.heap_;
            size_ = 0;
            for (std::size_t i = 0; i < other.size_ && i < kInline; ++i)
                new (&inline_.entries[size_++]) EndedWork(other.inline_.entries[i]);
            size_ = other.size_;
        }
        return *this;
    }

    void push_back(const EndedWork &work)
    {
        if (size_ < kInline) {
            new (&inline_.entries[size_++]) EndedWork(work);
            return;
        }
        if (size_ == kInline)
            heap_.assign(inline_.entries, inline_.entries + kInline);
        heap_.push_back(work);
        ++size_;
    }
    const EndedWork *begin() const { return size_ <= kInline ? inline_.entries : heap_.data(); }
    const EndedWork *end() const { return begin() + size_; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

private:
    static constexpr std::size_t kInline = 2;
    // Room for the first entries, left unwritten until one is put there: every exchange
    // call makes two of these lists, most of them empty.
    union Inline {
        Inline() {}
        EndedWork entries[kInline];
    } inline_;
    std::vector<EndedWork> heap_; // every entry, once there are more than kInline
    std::size_t size_ = 0;
};

// One call of the host's callback, as the driver made it.
struct CallbackReport {
    std::int32_t callbackTag = 0;
    std::int32_t hostId = 0;
    std::int32_t hostSubId = 0;
    std::int32_t status = 0; // 1 read well, 2 given up, purged or dropped
};

// What ended in one exchange call, in the order the driver ended it.
struct EndedInCall {
    EndedWorkList writes;
    EndedWorkList onceReads;
    std::vector<CallbackReport> reports; // delivered inside the call
};

struct RequestAsked : EndedInCall {
    const RequestFrame *request = nullptr; // null: nothing to send now
};

struct ExchangeResult : EndedInCall {
    // The driver's result record, valid until the next exchange call. Its fields describe a
    // variable only when one ended (`finished`); after a retry it still shows the one before.
    const VarInfo *record = nullptr;
    std::int32_t code = 0;
    ResultKind kind = ResultKind::Good;
    bool finished = false; // the variable in flight had all its replies, or was given up
};

class DriverLists {
public:
    // The settings are handed over already (SetComInfo); the model registers the callback.
    DriverLists(const DriverApi &api, ComInfo &settings);
    ~DriverLists();
    DriverLists(const DriverLists &) = delete;
    DriverLists &operator=(const DriverLists &) = delete;

    const DriverApi &api() const { return api_; }
    ComInfo &settings() const { return settings_; }

    // One SetRegisterData call that makes one write list entry: a bit element, or a word
    // write whose count is in 16-bit halves. `station` is used with per-variable stations.
    WriteAdded addWrite(WorkId id, const QString &name, std::int32_t dataType,
                        const QString &addressText, std::int32_t station, const QByteArray &data,
                        std::int32_t count, std::int32_t hostId);
    // AddListOnceReadVar in mode 0, which prepares `var` (address from its text, station).
    OnceReadAdd addOnceRead(WorkId id, VarInfo &var);
    // ReCreatReadVarList with the tags; the cyclic list's size. With `stations` (one a tag),
    // each entry is read from its own station (driverapi/driver_setup.h).
    int rebuild(const std::vector<HostTag> &tags, const std::vector<std::int32_t> &stations = {});

    // ComCommunication: the request to send, and what the call dropped.
    RequestAsked next();
    // DataCom with the bytes that came (`length` of them).
    ExchangeResult answer(const QByteArray &reply, int length);

    // No write or once-read waits in the driver's lists.
    bool idle() const { return writes_.empty() && onceReads_.empty(); }
    std::size_t writesWaiting() const { return writes_.size(); }
    std::size_t onceReadsWaiting() const { return onceReads_.size(); }

private:
    struct Target {
        std::int32_t station, dataType, address, count;
        bool operator==(const Target &other) const;
    };
    struct TargetHash {
        std::size_t operator()(const Target &target) const;
    };
    struct WriteEntry {
        WorkId id;
        Target target;
    };
    struct OnceReadEntry {
        WorkId id;
        std::int32_t station;
    };
    using WriteList = std::list<WriteEntry>;
    using WaitingIndex = std::unordered_map<Target, WriteList::iterator, TargetHash>;

    std::int32_t effectiveStation(std::int32_t station) const;
    void endWriteHead(WorkEnd end, EndedInCall &ended);
    void purge(std::int32_t station, EndedInCall &ended);
    void indexWaiting(const Target &target, WriteList::iterator entry);
    void unindex(WaitingIndex::iterator index);

    const DriverApi &api_;
    ComInfo &settings_;
    WriteList writes_; // in the driver's order; the head is in flight or the next to go
    // The entries behind the head by their variable: the one a new write merges into.
    WaitingIndex waiting_;
    std::list<OnceReadEntry> onceReads_;
    // The nodes of entries that ended, kept for the next ones: lists that fill and drain
    // again and again allocate nothing.
    WriteList spareWrites_;
    std::list<OnceReadEntry> spareOnceReads_;
    std::vector<WaitingIndex::node_type> spareIndex_;
};

#endif
