// SPDX-License-Identifier: MIT
#include "soak/soak_check.h"

#include <QFile>

#include <algorithm>

#include "hostcore/driverapi/data_types.h"

namespace {
// The driver's limits, as the host knows them from its documentation.
constexpr int kStreakLimit = 5;
// The codes expected in the result record. A good frame gives 1 if the request carried the check
// code of the rules, and 100 otherwise.
constexpr std::int32_t kGoodMatched = 1;
constexpr std::int32_t kGoodOther = 100;
// A failed frame that will be sent again, because the retry limit is not used up yet.
constexpr std::int32_t kRetry = 0;
constexpr std::int32_t kNoReplyBase = 41;
constexpr std::int32_t kWrongLengthBase = 71;
constexpr std::int32_t kOtherCodeOffset = 100;
// Host ids 0 to 11 are added to a failure code; any other id adds nothing.
constexpr std::int32_t kLastOffsetHostId = 11;
// The callback's status: a once-read read well, or given up (its own failures, a purge, no
// frame).
constexpr std::int32_t kOnceReadFinishedWell = 1;
// These reports are expected only for once-reads; a write or a cyclic read produces none of its
// own.
constexpr std::int32_t kOnceReadGivenUp = 2;

// Mismatches described in words; the rest are only counted.
constexpr int kMismatchTextsKept = 10;

// role is a Role cast to int, used as an index, so the names must stand in the order of its values
// and role must be 0 to 2.
QString roleName(int role)
{
    static const char *const names[] = {"read", "write", "once-read"};
    return QLatin1String(names[role]);
}

// The names are also the keys of injected_, and figures() looks them up by the same spelling;
// change both together.
QString injectedName(InjectedFault injected)
{
    switch (injected) {
    case InjectedFault::Dropped:
        return QStringLiteral("dropped");
    case InjectedFault::Shortened:
        return QStringLiteral("shortened");
    case InjectedFault::Garbled:
        return QStringLiteral("garbled");
    case InjectedFault::DeadStation:
        return QStringLiteral("deadStation");
    case InjectedFault::Silenced:
        return QStringLiteral("silenced");
    case InjectedFault::Corrupted:
        return QStringLiteral("corrupted");
    case InjectedFault::None:
        break;
    }
    return QStringLiteral("none");
}

// VmRSS and VmHWM of this process in KiB, 0 when /proc cannot tell.
std::pair<std::uint64_t, std::uint64_t> residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {0, 0};
    std::uint64_t rss = 0;
    std::uint64_t hwm = 0;
    // A line such as "VmRSS:    1234 kB" is reduced to single spaces and split, which leaves the
    // number in the second field.
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        if (fields[0] == "VmRSS:")
            rss = fields[1].toULongLong();
        else if (fields[0] == "VmHWM:")
            hwm = fields[1].toULongLong();
    }
    return {rss, hwm};
}

bool sameReport(const CallbackReport &a, const CallbackReport &b)
{
    return a.callbackTag == b.callbackTag && a.hostId == b.hostId && a.hostSubId == b.hostSubId &&
           a.status == b.status;
}

// Each report is written as tag, host id, sub id and status, for example [(7 3 2 1) (7 4 2 2)]; no
// reports give [].
QString reportsText(const std::vector<CallbackReport> &reports)
{
    QStringList texts;
    for (const CallbackReport &r : reports)
        texts.append(QStringLiteral("(%1 %2 %3 %4)")
                         .arg(r.callbackTag)
                         .arg(r.hostId)
                         .arg(r.hostSubId)
                         .arg(r.status));
    return QLatin1Char('[') + texts.join(QLatin1Char(' ')) + QLatin1Char(']');
}
} // namespace

// The check keeps its own model of the driver. The two queued calls fill the waiting lists,
// sending() works out which variable was due and puts it in flight_, and answered() derives the
// result code and the reports from the injected fault, then compares them with the driver's. After
// a mismatch the model follows what the driver did where it can, so that one error does not spoil
// every later exchange.
SoakCheck::SoakCheck(const SoakRules &rules, SimulatedLink &link) : rules_(rules), link_(link) {}

// Must be called in the order in which the driver queues its writes, as the head of the list is
// taken to be the next one due.
void SoakCheck::writeQueued(const QueuedWrite &write)
{
    writes_.push_back(
        {write.hostId, kWriteSubId, write.station, write.dataType, write.address, write.elements});
}

void SoakCheck::onceReadQueued(const OnceRead &read, std::int32_t hostId)
{
    onceReads_.push_back({hostId, read.hostSubId, read.station, read.target.dataType,
                          read.target.address, read.target.count});
}

void SoakCheck::mismatch(const QString &text)
{
    // Every mismatch is counted, but only the first ones keep a text. The current exchange is
    // numbered one above exchanges_, which answered() raises at its end.
    ++mismatches_;
    if (mismatchTexts_.size() < kMismatchTextsKept)
        mismatchTexts_.append(QStringLiteral("exchange %1: %2").arg(exchanges_ + 1).arg(text));
}

// The element count is not compared here; checkServed() tests it against what the controller
// received. With equal entries the search finds the oldest.
bool SoakCheck::matches(const Entry &entry, const VarInfo &var) const
{
    return entry.hostId == var.hostId && entry.hostSubId == var.hostSubId &&
           entry.station == var.station && entry.dataType == var.dataType &&
           entry.address == var.address;
}

void SoakCheck::startVariable(const VarInfo &var, Role role)
{
    // Writes go first, then once-reads, each for at most 5 variables before a cyclic read must
    // come. With 7 writes and 1 once-read waiting, the order is 5 writes, the once-read, a cyclic
    // read and then the last 2 writes, since only a cyclic read resets the streaks.
    const Role due = !writes_.empty() && writeStreak_ < kStreakLimit         ? Role::Write
                     : !onceReads_.empty() && onceReadStreak_ < kStreakLimit ? Role::OnceRead
                                                                             : Role::Read;
    if (role != due)
        mismatch(
            QStringLiteral("a %1 was due, the driver sent a %2 (%3)")
                .arg(roleName(static_cast<int>(due)), roleName(static_cast<int>(role)), var.name));
    // The streaks follow the role that was sent, not the one that was due, so the next prediction
    // starts from the driver's real position.
    if (role == Role::Write) {
        ++writeStreak_;
    } else if (role == Role::OnceRead) {
        ++onceReadStreak_;
    } else {
        writeStreak_ = 0;
        onceReadStreak_ = 0;
    }

    InFlight flight;
    flight.role = role;
    flight.name = var.name;
    if (role == Role::Read) {
        if (rules_.tags.empty()) {
            mismatch(QStringLiteral("a cyclic read without tags"));
            // Leaving without a flight tells answered() that this exchange cannot be judged.
            return;
        }
        // On a wrong tag the position moves to the one the driver read, and the cycle goes on from
        // there. A name that is not in the list leaves the position as it was.
        if (rules_.tags[nextTag_].name != var.name) {
            mismatch(QStringLiteral("tag %1 was due, the driver read %2")
                         .arg(rules_.tags[nextTag_].name, var.name));
            for (std::size_t i = 0; i < rules_.tags.size(); ++i)
                if (rules_.tags[i].name == var.name)
                    nextTag_ = i;
        }
        const HostTag &tag = rules_.tags[nextTag_];
        // The entry comes from the rules and not from var, so that later frames and the result
        // record are compared with what the tag should be.
        flight.entry = {0, kCyclicSubId, rules_.station, tag.dataType, tag.address, tag.count};
    } else {
        std::deque<Entry> &list = role == Role::Write ? writes_ : onceReads_;
        const auto found =
            std::find_if(list.begin(), list.end(), [&](const Entry &e) { return matches(e, var); });
        if (found == list.end()) {
            mismatch(QStringLiteral("%1 %2 (type %3 at %4, station %5) is not waiting")
                         .arg(roleName(static_cast<int>(role)), var.name)
                         .arg(var.dataType)
                         .arg(var.address)
                         .arg(var.station));
            return;
        }
        if (found != list.begin()) {
            mismatch(QStringLiteral("%1 %2 sent before the head of its list")
                         .arg(roleName(static_cast<int>(role)), var.name));
            // Brings the entry to the front and keeps the order of the others: with c found, a b c
            // becomes c a b. finish() relies on this, as it removes the head.
            std::rotate(list.begin(), found, found + 1);
        }
        flight.entry = list.front();
    }
    // Delimited: a frame a word element, or a written bit; a bit read is one frame.
    const bool bitRead = role != Role::Write && isBitType(flight.entry.dataType);
    // A delimited read of 4 words therefore takes 4 good frames, while the same read with
    // length-prefixed framing takes 1.
    flight.frames = rules_.delimited && !bitRead ? flight.entry.elements : 1;
    flight_ = flight;
}

// Runs for each frame, retries included. It must come before answered() for the same frame, which
// uses the reply length, the check code match and the flight set here.
void SoakCheck::sending(const RequestFrame &request)
{
    sent_ = true;
    expectedReplyLength_ = request.expectedReplyLength;
    const VarInfo &var = request.var;
    // The sub id alone decides the role: whatever is neither the write id nor the cyclic id is a
    // once-read.
    const Role role = var.hostSubId == kWriteSubId    ? Role::Write
                      : var.hostSubId == kCyclicSubId ? Role::Read
                                                      : Role::OnceRead;
    matchedCode_ = var.checkCode == rules_.checkCode;
    if (flight_) {
        // The request of a delimited read frame names the element it reads.
        const InFlight &flight = *flight_;
        const bool elementNamed = rules_.delimited && role != Role::Write;
        // A delimited read of 3 words from 200 names 200, 201 and 202 in turn; the frames of a
        // write all name 200. A retry leaves framesDone alone, so the same address is expected
        // again.
        const std::int32_t address = flight.entry.address + (elementNamed ? flight.framesDone : 0);
        const bool same = role == flight.role && var.name == flight.name &&
                          var.dataType == flight.entry.dataType && var.address == address &&
                          var.station == flight.entry.station && var.hostId == flight.entry.hostId;
        if (same)
            return;
        mismatch(QStringLiteral("%1 sent while %2 was not finished").arg(var.name, flight.name));
        // Only the flight is given up. Its entry stays in the waiting list, from which only
        // finish() and purge() remove.
        flight_.reset();
    }
    startVariable(var, role);
}

// Also counts the fault for figures(), so it must be called once for each served request.
SoakCheck::Outcome SoakCheck::outcomeOf(const ServedRequest &served)
{
    ++injected_[injectedName(served.injected)];
    switch (served.injected) {
    case InjectedFault::None:
    // A changed value in a reply of the right length: the driver checks lengths only, so it
    // takes the reply as good, with the changed value.
    case InjectedFault::Corrupted:
        return Outcome::Good;
    case InjectedFault::Dropped:
    case InjectedFault::DeadStation:
    case InjectedFault::Silenced:
        return Outcome::NoReply;
    case InjectedFault::Shortened:
        // A reply cut down to nothing looks to the host like no reply.
        return served.sentLength == 0 ? Outcome::NoReply : Outcome::WrongLength;
    case InjectedFault::Garbled:
        break;
    }
    return Outcome::WrongLength;
}

void SoakCheck::checkServed(const ServedRequest &served, const InFlight &flight)
{
    const Entry &entry = flight.entry;
    // For the bit types the conversion below turns 101 into 1 * 16 + 1 - 17 = 0, 116 into 15 and
    // 201 into 16, so the numbering runs on from group to group. framesDone is added before the
    // conversion.
    std::int32_t element = entry.address + (rules_.delimited ? flight.framesDone : 0);
    // Delimited frames of data types 0 and 1 carry the linear bit number: the last two
    // decimal digits (1 to 16) number a bit in a group of 16, the digits before them the group.
    if (rules_.delimited && entry.dataType <= 1)
        element = (element / 100) * 16 + element % 100 - 17;
    const auto address = static_cast<std::uint32_t>(element);
    // A delimited frame carries one element, whatever the size of the variable; a length-prefixed
    // frame carries them all.
    const std::uint32_t count = rules_.delimited ? 1u : static_cast<std::uint32_t>(entry.elements);
    const int group = static_cast<int>(typeGroupOf(entry.dataType));
    // Delimited frames name no station, so the controller must have recorded the value for none.
    const bool stationRight =
        rules_.delimited ? served.station == kNoStationServed : served.station == entry.station;
    if (served.isWrite != (flight.role == Role::Write) || served.address != address ||
        served.count != count || served.group != group || !stationRight)
        mismatch(QStringLiteral("%1 frame %2: the controller got a %3 of %4 at %5 (group %6, "
                                "station %7)")
                     .arg(flight.name)
                     .arg(flight.framesDone)
                     .arg(served.isWrite ? QStringLiteral("write") : QStringLiteral("read"))
                     .arg(served.count)
                     .arg(served.address)
                     .arg(served.group)
                     .arg(served.station));
    // A dead station builds no reply at all.
    if (served.injected != InjectedFault::DeadStation && expectedReplyLength_ != -1 &&
        served.builtLength != std::size_t(expectedReplyLength_))
        mismatch(QStringLiteral("%1: the driver waits for %2 bytes, the controller's reply has %3")
                     .arg(flight.name)
                     .arg(expectedReplyLength_)
                     .arg(served.builtLength));
}

void SoakCheck::answered(const QByteArray &reply, const ExchangeResult &exchange)
{
    const VarInfo &result = *exchange.record;
    // Without a frame sent since the last answer there is nothing to judge, and the call is not
    // counted as an exchange.
    if (!sent_)
        return;
    sent_ = false;
    // Taken even if no flight is known, or this request would be counted with those of the next
    // exchange.
    const std::vector<ServedRequest> served = link_.takeServed();
    std::vector<CallbackReport> expected;
    if (!flight_) {
        ++exchanges_;
        return; // already counted as a mismatch when it was sent
    }
    InFlight &flight = *flight_;
    Outcome outcome = Outcome::NoReply;
    // One frame must reach the controller as exactly one request. Otherwise no fault can be
    // assigned to it, and the outcome stays at no reply.
    if (served.size() != 1) {
        mismatch(QStringLiteral("one frame, %1 requests served").arg(served.size()));
    } else {
        outcome = outcomeOf(served.front());
        checkServed(served.front(), flight);
        if (std::size_t(reply.size()) != served.front().sentLength)
            mismatch(QStringLiteral("%1 bytes sent, %2 taken for the reply")
                         .arg(served.front().sentLength)
                         .arg(reply.size()));
    }

    // Stays 0 while retries remain: with a retry limit of 2, the first and second failures give 0
    // and the third gives up.
    std::int32_t code = kRetry;
    if (outcome == Outcome::Good) {
        // The failures start again after each good frame, so the limit holds for a frame and not
        // for the whole variable.
        flight.failures = 0;
        ++flight.framesDone;
        code = matchedCode_ ? kGoodMatched : kGoodOther;
        if (flight.framesDone >= flight.frames)
            finish(true, code, result, expected);
    } else if (++flight.failures > rules_.retryLimit) {
        const std::int32_t hostId = flight.entry.hostId;
        // Host id 3 without a reply gives 41 + 3 = 44, and 144 if the check code did not match; a
        // wrong length gives 74 or 174. Host id 12 is out of range and gives the plain 41.
        const std::int32_t t = hostId >= 0 && hostId <= kLastOffsetHostId ? hostId : 0;
        code = (outcome == Outcome::NoReply ? kNoReplyBase : kWrongLengthBase) + t +
               (matchedCode_ ? 0 : kOtherCodeOffset);
        finish(false, code, result, expected);
    }
    // finish() may have cleared flight_, and the reference to it with it, so the name then comes
    // from the result record.
    if (result.spare != code)
        mismatch(QStringLiteral("%1: result code %2, the faults call for %3")
                     .arg(flight_ ? flight_->name : result.name)
                     .arg(result.spare)
                     .arg(code));

    const std::vector<CallbackReport> &noted = exchange.reports;
    // The order counts as well: first the report of the finished once-read, then those of the
    // purged ones from oldest to newest. A missing or extra report also fails the comparison.
    if (!std::equal(noted.begin(), noted.end(), expected.begin(), expected.end(), sameReport))
        mismatch(QStringLiteral("callback reports %1, expected %2")
                     .arg(reportsText(noted), reportsText(expected)));
    for (const CallbackReport &report : expected)
        ++(report.status == kOnceReadFinishedWell ? callbacksWell_ : callbacksGivenUp_);

    ++exchanges_;
    // sampleEvery must not be 0.
    if (exchanges_ % rules_.sampleEvery == 0)
        sampleMemory();
}

void SoakCheck::finish(bool good, std::int32_t code, const VarInfo &result,
                       std::vector<CallbackReport> &expected)
{
    // A copy, because the reset on the next line destroys the original while its fields are still
    // needed.
    const InFlight flight = *flight_;
    flight_.reset();
    ++outcomes_[QStringLiteral("%1 %2").arg(roleName(static_cast<int>(flight.role))).arg(code)];
    if (result.name != flight.name || result.dataType != flight.entry.dataType ||
        result.address != flight.entry.address || result.station != flight.entry.station ||
        result.hostSubId != flight.entry.hostSubId || result.hostId != flight.entry.hostId)
        mismatch(QStringLiteral("the result record names %1 (type %2 at %3), not %4")
                     .arg(result.name)
                     .arg(result.dataType)
                     .arg(result.address)
                     .arg(flight.name));
    // The current exchange is not counted yet, hence the 1 added.
    if (flight.role != Role::Read)
        lastWorkFinishedAt_ = exchanges_ + 1;
    // The head is the right entry to remove, since startVariable() moved the one in flight there.
    // A cyclic read is not removed; the position moves to the next tag and returns to 0 after the
    // last.
    switch (flight.role) {
    case Role::Write:
        writes_.pop_front();
        break;
    case Role::OnceRead:
        onceReads_.pop_front();
        if (matchedCode_)
            expected.push_back({rules_.callbackTag, flight.entry.hostId, flight.entry.hostSubId,
                                good ? kOnceReadFinishedWell : kOnceReadGivenUp});
        break;
    case Role::Read:
        nextTag_ = (nextTag_ + 1) % rules_.tags.size();
        break;
    }
    if (good)
        return;
    ++givenUp_;
    // Runs after the failed entry was popped, so that entry is neither reported nor counted a
    // second time.
    purge(flight.entry.station, expected);
}

// A variable given up takes waiting work with it: everything, or only the entries for its station
// if the rules give each variable its own. Purged once-reads are each reported as given up, while
// writes vanish without a report.
void SoakCheck::purge(std::int32_t station, std::vector<CallbackReport> &expected)
{
    const auto dropped = [&](const Entry &e) {
        return !rules_.perVariableStation || e.station == station;
    };
    for (auto e = onceReads_.begin(); e != onceReads_.end();) {
        if (!dropped(*e)) {
            ++e;
            continue;
        }
        expected.push_back({rules_.callbackTag, e->hostId, e->hostSubId, kOnceReadGivenUp});
        ++purgedOnceReads_;
        // erase() invalidates the iterator, so the loop goes on from the one it returns.
        e = onceReads_.erase(e);
    }
    for (auto e = writes_.begin(); e != writes_.end();) {
        if (!dropped(*e)) {
            ++e;
            continue;
        }
        ++purgedWrites_;
        e = writes_.erase(e);
    }
}

void SoakCheck::sampleMemory()
{
    const std::pair<std::uint64_t, std::uint64_t> resident = residentKiB();
    // The end and peak figures are updated by every sample, those of the warm-up included.
    rssEndKiB_ = resident.first;
    peakKiB_ = resident.second;
    if (exchanges_ < rules_.warmUpExchanges)
        return;
    // The first sample after the warm-up becomes the base from which growth can be judged; 0 means
    // that none was taken yet.
    if (rssWarmKiB_ == 0)
        rssWarmKiB_ = resident.first;
    rssMaxAfterWarmKiB_ = std::max(rssMaxAfterWarmKiB_, resident.first);
}

// Takes a last memory sample first, so even a run shorter than sampleEvery reports its end and
// peak.
std::vector<std::pair<QString, std::uint64_t>> SoakCheck::figures()
{
    sampleMemory();
    std::vector<std::pair<QString, std::uint64_t>> figures{
        {QStringLiteral("exchanges"), exchanges_},
        {QStringLiteral("mismatches"), mismatches_},
    };
    // The lookup adds a missing kind with 0, so these rows are there in every run. The outcome
    // rows below exist only for codes that occurred.
    for (const char *kind :
         {"none", "dropped", "shortened", "garbled", "corrupted", "deadStation"})
        figures.emplace_back(QStringLiteral("injected %1").arg(QLatin1String(kind)),
                             injected_[QLatin1String(kind)]);
    for (const auto &outcome : outcomes_)
        figures.emplace_back(QStringLiteral("outcome ") + outcome.first, outcome.second);
    // Work still waiting or in flight is reported too, so that a run which ended with a full list
    // can be told from one that finished everything.
    figures.insert(figures.end(), {{QStringLiteral("givenUp"), givenUp_},
                                   {QStringLiteral("purgedWrites"), purgedWrites_},
                                   {QStringLiteral("purgedOnceReads"), purgedOnceReads_},
                                   {QStringLiteral("callbacksWell"), callbacksWell_},
                                   {QStringLiteral("callbacksGivenUp"), callbacksGivenUp_},
                                   {QStringLiteral("waitingWrites"), writes_.size()},
                                   {QStringLiteral("waitingOnceReads"), onceReads_.size()},
                                   {QStringLiteral("inFlight"), flight_ ? 1u : 0u},
                                   {QStringLiteral("lastWorkFinishedAt"), lastWorkFinishedAt_},
                                   {QStringLiteral("rssAfterWarmUpKiB"), rssWarmKiB_},
                                   {QStringLiteral("rssMaxAfterWarmUpKiB"), rssMaxAfterWarmKiB_},
                                   {QStringLiteral("rssEndKiB"), rssEndKiB_},
                                   {QStringLiteral("peakRssKiB"), peakKiB_}});
    return figures;
}
