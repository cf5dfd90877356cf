// SPDX-License-Identifier: MIT
#include "hostcore/work/driver_lists.h"

#include <functional>

#include "hostcore/driverapi/driver_setup.h"
#include "hostcore/driverapi/wire_limits.h"
#include "hostcore/work/address_number.h"

namespace {
// setRegisterMode 2 makes SetRegisterData queue writes for the controller.
constexpr std::int32_t kWriteToController = 2;

// The reports of the call in progress on this thread, the exchange thread; the driver calls
// the callback inside ComCommunication and DataCom only, after it released its locks.
thread_local std::vector<CallbackReport> *collecting = nullptr;

// The driver is given a plain function, so the reports find their vector through `collecting`. A
// report that comes while no Collecting lives is dropped.
void JETTER_CALL collectReport(std::int32_t callbackTag, std::int32_t hostId,
                               std::int32_t hostSubId, std::int32_t status)
{
    if (collecting != nullptr)
        collecting->push_back({callbackTag, hostId, hostSubId, status});
}

// Collects the callback's reports into `reports` while it lives.
class Collecting {
public:
    // Remembers the vector that was set before, so that a nested scope hands back to the outer
    // one. `reports` must outlive this object.
    explicit Collecting(std::vector<CallbackReport> &reports) : previous_(collecting)
    {
        collecting = &reports;
    }
    ~Collecting() { collecting = previous_; }
    Collecting(const Collecting &) = delete;
    Collecting &operator=(const Collecting &) = delete;

private:
    std::vector<CallbackReport> *previous_;
};

constexpr std::int32_t kStatusGivenUp = 2;

// Appends `value` in a node taken from `spare` when it has one.
template <typename Entry>
void appendReusing(std::list<Entry> &list, std::list<Entry> &spare, const Entry &value)
{
    // Only an empty spare list costs an allocation; otherwise a node is moved over and its old
    // value overwritten.
    if (spare.empty()) {
        list.push_back(value);
        return;
    }
    list.splice(list.end(), spare, spare.begin());
    list.back() = value;
}

// Takes `entry` out of `list` into `spare`; the entry after it.
template <typename Entry>
typename std::list<Entry>::iterator removeKeeping(std::list<Entry> &list, std::list<Entry> &spare,
                                                  typename std::list<Entry>::iterator entry)
{
    // Taken before the splice: afterwards `entry` belongs to `spare`, and its next would be found
    // there.
    const auto next = std::next(entry);
    spare.splice(spare.end(), list, entry);
    return next;
}
} // namespace

bool DriverLists::Target::operator==(const Target &other) const
{
    return station == other.station && dataType == other.dataType && address == other.address &&
           count == other.count;
}

std::size_t DriverLists::TargetHash::operator()(const Target &target) const
{
    // Multiplying between the parts makes their order count, so type 3 with count 4 and type 4
    // with count 3 do not simply add up to the same hash.
    std::size_t hash = std::hash<std::int32_t>()(target.address);
    for (const std::int32_t part : {target.station, target.dataType, target.count})
        hash = hash * 31 + std::hash<std::int32_t>()(part);
    return hash;
}

DriverLists::DriverLists(const DriverApi &api, ComInfo &settings) : api_(api), settings_(settings)
{
    api_.RegistCallBackFuncIntf(collectReport, 0);
}

DriverLists::~DriverLists()
{
    // Takes collectReport back out of the driver, so the registration ends with this object.
    api_.RegistCallBackFuncIntf(nullptr, 0);
}

std::int32_t DriverLists::effectiveStation(std::int32_t station) const
{
    // With perVariableStation 0 the station given is ignored, so writes that differ only in it
    // have the same target.
    return settings_.perVariableStation != 0 ? station : settings_.defaultStation;
}

// Mirrors the driver's write list in writes_. The driver tells only its list's size, so what
// became of the write is worked out from that size, the length before and the index of waiting
// entries.
WriteAdded DriverLists::addWrite(WorkId id, const QString &name, std::int32_t dataType,
                                 const QString &addressText, std::int32_t station,
                                 const QByteArray &data, std::int32_t count, std::int32_t hostId)
{
    // The target holds the station that counts, while the driver is handed the one given.
    const Target target{effectiveStation(station), dataType, addressNumber(addressText), count};
    const std::size_t before = writes_.size();
    const std::int32_t size = api_.SetRegisterData(name, dataType, addressText, station, data,
                                                   count, hostId, kWriteSubId);
    if (size == 0)
        return {WriteAdd::Refused, std::nullopt};
    // Without the write-to-controller mode nothing waits to be sent, so nothing is tracked.
    if (settings_.setRegisterMode != kWriteToController)
        return {WriteAdd::ImageOnly, std::nullopt};
    // The driver merges only when two or more entries wait, and never into the head.
    if (static_cast<std::size_t>(size) > before) {
        // The size grew, say from 2 to 3: the driver appended an entry, and so does the mirror.
        appendReusing(writes_, spareWrites_, {id, target});
        // An entry that is alone is the head, into which no write merges, so it is not indexed.
        if (writes_.size() > 1)
            indexWaiting(target, std::prev(writes_.end()));
        return {WriteAdd::Added, std::nullopt};
    }
    // The size did not grow: either the write was merged into a waiting entry for the same target,
    // or there was no room. The index tells which.
    const auto same = waiting_.find(target);
    if (same == waiting_.end())
        return {WriteAdd::ListFull, std::nullopt};
    // The merged entry keeps its place but carries the new id from here on. The old id gets no end
    // of its own later, so the caller learns of it now.
    const WorkId superseded = same->second->id;
    same->second->id = id;
    return {WriteAdd::Merged, superseded};
}

// Works like addWrite() but without an index: a repeated read changes no entry, so the length
// alone tells a full list from a read that already waits.
OnceReadAdd DriverLists::addOnceRead(WorkId id, VarInfo &var)
{
    const std::size_t before = onceReads_.size();
    const std::int32_t size = api_.AddListOnceReadVar(&var, 0);
    if (size == 0)
        return OnceReadAdd::Refused;
    if (static_cast<std::size_t>(size) > before) {
        // The station is kept as given, since purge() compares it only when each variable has its
        // own.
        appendReusing(onceReads_, spareOnceReads_, {id, var.station});
        return OnceReadAdd::Added;
    }
    return before >= static_cast<std::size_t>(kDriverListLimit) ? OnceReadAdd::ListFull
                                                                : OnceReadAdd::Waiting;
}

int DriverLists::rebuild(const std::vector<HostTag> &tags,
                         const std::vector<std::int32_t> &stations)
{
    // An empty list of stations stands for all tags, not for none.
    if (stations.empty())
        return handOverTags(api_, tags);
    return handOverTagsOfStations(api_, settings_, tags, stations);
}

// Asks the driver for the next request and brings the mirrored lists in line when it has none to
// send.
RequestAsked DriverLists::next()
{
    RequestAsked asked;
    {
        // The inner block ends the collecting before the reports are read.
        const Collecting collect(asked.reports);
        asked.request = api_.ComCommunication();
    }
    // With a request under way its entry stays at the head; answer() ends it.
    if (asked.request != nullptr)
        return asked;
    // A call that sent nothing may have dropped the head of a list that gives no frame.
    for (const CallbackReport &report : asked.reports) {
        // Each such report ends one once-read, the head; with no once-read waiting it is passed
        // over.
        if (report.status == kStatusGivenUp && !onceReads_.empty()) {
            asked.onceReads.push_back({onceReads_.front().id, WorkEnd::NoFrame});
            removeKeeping(onceReads_, spareOnceReads_, onceReads_.begin());
        }
    }
    // The call with nullptr serves to learn the driver's length: 2 there against 3 here means that
    // the head is gone. One call ends at most one write.
    if (!writes_.empty() &&
        static_cast<std::size_t>(api_.AddListWriteVar(nullptr, 0)) < writes_.size())
        endWriteHead(WorkEnd::NoFrame, asked);
    return asked;
}

// Hands a reply to the driver and, once the request is finished, ends the head it belonged to. A
// request that is not finished leaves both lists as they are.
ExchangeResult DriverLists::answer(const QByteArray &reply, int length)
{
    ExchangeResult result;
    {
        const Collecting collect(result.reports);
        result.record = api_.DataCom(reply, length);
    }
    const VarInfo &record = *result.record;
    result.code = record.spare;
    result.kind = resultKind(result.code);
    // A good reply finishes the request only when it is the last one expected: with three
    // expected, the first two leave it open. Giving up finishes it at once. The counts are read
    // after DataCom, which has taken this reply.
    result.finished =
        result.kind == ResultKind::GivenUp ||
        (result.kind == ResultKind::Good && settings_.receivedReplies >= settings_.expectedReplies);
    if (!result.finished)
        return result;
    const WorkEnd end = result.kind == ResultKind::Good ? WorkEnd::Done : WorkEnd::GivenUp;
    // The write mark is tested first; a record with any other negative hostSubId ends no entry.
    if (record.hostSubId == kWriteSubId && !writes_.empty()) {
        endWriteHead(end, result);
    } else if (record.hostSubId >= 0 && !onceReads_.empty()) {
        result.onceReads.push_back({onceReads_.front().id, end});
        removeKeeping(onceReads_, spareOnceReads_, onceReads_.begin());
    }
    // Comes after the head was ended, so that the head is reported as given up and only the
    // entries behind it as purged.
    if (result.kind == ResultKind::GivenUp)
        purge(record.station, result);
    return result;
}

void DriverLists::endWriteHead(WorkEnd end, EndedInCall &ended)
{
    // The id is read while the entry is still at the head; the next line moves it to the spare
    // list.
    ended.writes.push_back({writes_.front().id, end});
    removeKeeping(writes_, spareWrites_, writes_.begin());
    // The next entry becomes the head, into which no write merges.
    if (!writes_.empty()) {
        // The index entry goes only if it names this very node, as several writes in the list may
        // have the same target.
        const auto head = waiting_.find(writes_.front().target);
        if (head != waiting_.end() && head->second == writes_.begin())
            unindex(head);
    }
}

// Makes `entry` the one that later writes to `target` merge into, reusing a map node that
// unindex() kept where there is one.
void DriverLists::indexWaiting(const Target &target, WriteList::iterator entry)
{
    if (spareIndex_.empty()) {
        waiting_.insert_or_assign(target, entry);
        return;
    }
    WaitingIndex::node_type node = std::move(spareIndex_.back());
    spareIndex_.pop_back();
    // A node outside the map may have its key changed, which is what lets it serve another target.
    node.key() = target;
    node.mapped() = entry;
    WaitingIndex::insert_return_type inserted = waiting_.insert(std::move(node));
    if (!inserted.inserted) {
        // The variable has an entry already: it now names this one, and the node is kept.
        inserted.position->second = entry;
        // A refused insert gives the node back here; without this line it would be freed and lost
        // for reuse.
        spareIndex_.push_back(std::move(inserted.node));
    }
}

void DriverLists::unindex(WaitingIndex::iterator index)
{
    // extract() takes the node out without freeing it.
    spareIndex_.push_back(waiting_.extract(index));
}

// Ends what still waits for a station whose request was given up, writes first, then once-reads.
// Each entry is reported before it leaves its list.
void DriverLists::purge(std::int32_t station, EndedInCall &ended)
{
    // Without stations per variable all entries go to the one default station, so all of them are
    // purged.
    const bool everyStation = settings_.perVariableStation == 0;
    for (auto entry = writes_.begin(); entry != writes_.end();) {
        if (!everyStation && entry->target.station != station) {
            ++entry;
            continue;
        }
        ended.writes.push_back({entry->id, WorkEnd::Purged});
        // The index must let go of the entry before it moves to the spare list, or a later merge
        // would put its id into a spare node.
        const auto index = waiting_.find(entry->target);
        if (index != waiting_.end() && index->second == entry)
            unindex(index);
        // Already the entry after the removed one, so the loop has no step of its own.
        entry = removeKeeping(writes_, spareWrites_, entry);
    }
    for (auto entry = onceReads_.begin(); entry != onceReads_.end();) {
        if (!everyStation && entry->station != station) {
            ++entry;
            continue;
        }
        ended.onceReads.push_back({entry->id, WorkEnd::Purged});
        entry = removeKeeping(onceReads_, spareOnceReads_, entry);
    }
}
