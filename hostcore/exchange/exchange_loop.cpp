// SPDX-License-Identifier: MIT
#include "hostcore/exchange/exchange_loop.h"

#include <algorithm>

#include "hostcore/driverapi/byte_forms.h"
#include "hostcore/driverapi/data_types.h"
#include "hostcore/driverapi/result_codes.h"
#include "hostcore/work/start_requests.h"

namespace {
using std::chrono::milliseconds;

// With nothing to send the loop asks again after the gap, but never more often than this.
constexpr milliseconds kIdleWait(10);

// A reply of any length (expectedReplyLength -1) is complete once the line stays quiet
// this long after its last bytes.
constexpr milliseconds kQuietAfterReply(20);

// The bytes of a word element in GetRegisterData's output.
constexpr int kImageWordBytes = 4;

// Room kept in the reply buffer: more than any reply the driver expects.
constexpr int kReplyRoom = 4096;

VariableRole roleOf(const VarInfo &var)
{
    return var.hostSubId == kWriteSubId    ? VariableRole::Write
           : var.hostSubId == kCyclicSubId ? VariableRole::Read
                                           : VariableRole::OnceRead;
}

VariableLabel labelOf(const VarInfo &var)
{
    const VariableRole role = roleOf(var);
    // A write's count is in 16-bit halves for word types; its label names the start only.
    const std::int32_t count = role == VariableRole::Write ? 1 : var.count;
    return {role, var.name, var.dataType, var.address, count, var.station, std::nullopt};
}

// "12.5 ms": the figure as it was given, without trailing zeros.
QString millisecondsText(Clock::duration duration)
{
    return QStringLiteral("%1 ms").arg(std::chrono::duration<double, std::milli>(duration).count(),
                                       0, 'g', 12);
}

// The driver's image holds every element of the tag, and its address text is the plain
// decimal of its address, so GetRegisterData writes each of its bytes: a buffer of that size
// need not be emptied first.
bool readsWhole(const HostTag &tag)
{
    return isDataType(tag.dataType) && tag.address >= 0 && tag.count > 0 &&
           tag.count <= imageElements(tag.dataType) - tag.address &&
           tag.addressText == QString::number(tag.address);
}

// A call ended a write or once-read: on the cyclic path none did, and nothing is to be done.
bool endedAny(const EndedInCall &ended)
{
    return !ended.writes.empty() || !ended.onceReads.empty();
}

VariableLabel labelOf(const OnceRead &read)
{
    return {VariableRole::OnceRead, read.target.label, read.target.dataType, read.target.address,
            read.target.count,      read.station,      read.target.format};
}

// The dropped writes by their --write option, with the elements they did not write: the
// entries of one write (an element or value each) stand next to each other.
std::vector<DroppedItem> droppedItems(const DroppedWork &dropped)
{
    std::vector<DroppedItem> items;
    for (const PendingWrite &write : dropped.writes) {
        DroppedItem *last = items.empty() ? nullptr : &items.back();
        if (last != nullptr && last->write == write.text &&
            last->variable.station == write.station &&
            last->variable.address + last->variable.count == write.address) {
            last->variable.count += write.elements;
            continue;
        }
        items.push_back({{VariableRole::Write, write.label, write.dataType, write.address,
                          write.elements, write.station, std::nullopt},
                         write.text});
    }
    for (const OnceRead &read : dropped.onceReads)
        items.push_back({labelOf(read), QString()});
    return items;
}
} // namespace

ExchangeLoop::ExchangeLoop(DriverLists &lists, Link &link, const std::vector<HostTag> &tags,
                           PendingWork &work, HostReport &report, FrameTrace *trace,
                           const LoopSettings &loop)
    : lists_(lists), api_(lists.api()), settings_(lists.settings()), link_(link), tags_(tags),
      work_(work), report_(report), trace_(trace), loop_(loop), pacer_(loop.interval),
      backoff_(loop.reconnectMax), guard_(loop.timeout, link.reopensAfterTimeout(), loop.line),
      maxAge_(loop.maxAge), passes_(tags), told_(tags.size(), ValueQuality::NeverRead)
{
    // Each tag's figures are counted in its place in the summary, which the run hands over
    // at its end: one record a tag, never copied.
    summary_.tags.reserve(tags.size());
    for (const HostTag &tag : tags)
        summary_.tags.push_back(
            {tag.name, VariableFigures(), TagValue(), tag.dataType, tag.format});
    reply_.reserve(kReplyRoom);
    imageBytes_.reserve(kReplyRoom);
    wholeReads_.reserve(tags.size());
    for (const HostTag &tag : tags)
        wholeReads_.push_back(readsWhole(tag));
}

ExchangeSummary ExchangeLoop::run()
{
    const Clock::time_point start = Clock::now();
    if (trace_ != nullptr)
        trace_->note(
            QStringLiteral("reply timeout %1, gap %2, interval %3, reconnect pause up to %4%5")
                .arg(millisecondsText(loop_.timeout), millisecondsText(loop_.gap),
                     millisecondsText(loop_.interval), millisecondsText(loop_.reconnectMax),
                     loop_.line.rs485Delays > Clock::duration::zero()
                         ? QStringLiteral(", RS-485 delays %1 an exchange")
                               .arg(millisecondsText(loop_.line.rs485Delays))
                         : QString()));
    const WallClock::time_point startedAt = WallClock::now();
    for (std::size_t i = 0; i < tags_.size(); ++i)
        line_.watch(stationOf(i), startedAt);
    if (link_.isOpen())
        line_.linkUp(startedAt, QStringLiteral("open"));
    else
        line_.linkDown(startedAt, QStringLiteral("not open yet"));
    lineChanged();
    while (!stopping_ && !interruptRequested()) {
        const Clock::time_point now = Clock::now();
        checkAges(now);
        if (cycleDue() && !beginCycle(now))
            break;
        for (ExchangeObserver *observer : loop_.observers)
            observer->beforeRequest();
        const RequestAsked asked = lists_.next();
        if (endedAny(asked))
            handleEnded(asked);
        const RequestFrame *request = asked.request;
        if (request == nullptr) {
            const Clock::duration idle = std::max<Clock::duration>(loop_.gap, kIdleWait);
            if (stopping_ || nothingLeft() || !waitUntil(Clock::now() + idle))
                break;
            continue;
        }
        if (!exchange(*request) || stopping_ || nothingLeft())
            break;
        if (loop_.gap > Clock::duration::zero() && !waitUntil(Clock::now() + loop_.gap))
            break;
    }
    summary_.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    summary_.interrupted = interruptRequested();
    summary_.peer = link_.peerCounters();
    const Clock::time_point end = Clock::now();
    for (std::size_t i = 0; i < tags_.size(); ++i)
        summary_.tags[i].value = passes_.value(static_cast<int>(i), end);
    // The loop runs once: its summary is handed over whole.
    return std::move(summary_);
}

bool ExchangeLoop::exchange(const RequestFrame &request)
{
    if (!link_.isOpen() && !reopenLink())
        return false;
    if (!prepareLine())
        return false;

    // The request stays valid until DataCom; what is needed after it is copied now.
    const int expected = request.expectedReplyLength;
    const int station = request.var.station;
    VariableFigures *figures = figuresOf(request.var);
    const int tag = inFlightTag_;
    // One buffer for every reply: emptied, it keeps its bytes' room.
    QByteArray &reply = reply_;
    reply.resize(0);
    QString error;
    if (trace_ != nullptr)
        trace_->sent(request.frame, labelOf(request.var));
    for (ExchangeObserver *observer : loop_.observers)
        observer->sending(request);
    const Clock::duration timeout = guard_.timeoutFor(station);
    const Clock::time_point sentAt = Clock::now();
    guard_.sending();
    lastStation_ = station;
    Clock::time_point doneAt; // the one reading of the clock after the reply, for all below
    if (link_.send(request.frame, error)) {
        ++summary_.framesSent;
        if (figures != nullptr)
            ++figures->frames;
        const ReadOutcome outcome = receive(expected, reply, sentAt + timeout, error);
        if (outcome == ReadOutcome::Interrupted)
            return false;
        doneAt = Clock::now();
        if (figures != nullptr)
            figures->roundTrips.add(doneAt - sentAt);
        if (outcome == ReadOutcome::Lost)
            linkLost(error);
    } else {
        doneAt = Clock::now();
        linkLost(error);
    }
    const bool complete = expected < 0 ? !reply.isEmpty() : reply.size() >= expected;
    // A reply sooner than the line lets it answers an earlier request: it is dropped, and the
    // exchange failed.
    if (complete && guard_.tooSoon(doneAt - sentAt, request.frame.size(), reply.size())) {
        strayReply(reply);
        reply.resize(0);
    } else if (!complete && link_.isOpen()) {
        // Nothing, or too few bytes, in time: what is missing may still come.
        replyTimedOut(request, reply.size(), timeout);
    }
    if (expected < 0 ? reply.isEmpty() : reply.size() != expected)
        link_.replyIncomplete();

    ++summary_.exchanges;
    const ExchangeResult result = lists_.answer(reply, reply.size());
    if (trace_ != nullptr)
        trace_->replied(reply, expected, result.code);
    for (ExchangeObserver *observer : loop_.observers)
        observer->answered(reply, result);
    WallClock::time_point answeredAt;
    if (result.kind == ResultKind::Good) {
        answeredAt = WallClock::now();
        backoff_.reset();
        guard_.answeredInTime(station);
        readInDoubt_ = readInDoubt_ || guard_.inDoubt();
        if (line_.answered(station, answeredAt))
            lineChanged();
    }
    countResult(result, figures, tag, doneAt, answeredAt);
    if (loop_.exchanges && summary_.exchanges >= *loop_.exchanges)
        stopping_ = true;
    return true;
}

// Before each send: the input that came since the last reply is dropped and counted. After
// trouble (a reply that timed out, stray bytes) the link gets what it needs first: a TCP
// connection is closed and opened again, a line waits for a quiet late window, and once more
// after the exchange that follows. A controller that was only slow answers meanwhile; sent at
// once, the next frame would take the late reply for its own, and every reply after it would
// be taken for the one before.
bool ExchangeLoop::prepareLine()
{
    if (!dropStrayInput(Clock::time_point(), Clock::duration::zero()))
        return false;
    if (guard_.reopenFirst() && !reopenAfterTimeout())
        return false;
    if (!guard_.quietFirst())
        return true;
    const Clock::duration quiet = guard_.lateWindow();
    const std::uint64_t droppedBefore = summary_.staleBytesDropped;
    if (!dropStrayInput(Clock::now() + quiet, quiet))
        return false;
    if (summary_.staleBytesDropped == droppedBefore)
        guard_.quietWindowPassed();
    return true;
}

bool ExchangeLoop::dropStrayInput(Clock::time_point listenUntil, Clock::duration quiet)
{
    QByteArray dropped;
    QString error;
    const ReadOutcome outcome = link_.dropStrayInput(dropped, listenUntil, quiet, error);
    if (!dropped.isEmpty()) {
        summary_.staleBytesDropped += static_cast<std::uint64_t>(dropped.size());
        for (ExchangeObserver *observer : loop_.observers)
            observer->lateBytesDropped(static_cast<std::size_t>(dropped.size()));
        if (trace_ != nullptr)
            trace_->lateBytesDropped(dropped);
        const int before = guard_.factor(lastStation_);
        guard_.strayBytes(lastStation_);
        if (trace_ != nullptr && guard_.factor(lastStation_) != before)
            trace_->note(QStringLiteral("station %1: reply timeout %2 after late bytes")
                             .arg(lastStation_)
                             .arg(millisecondsText(guard_.timeoutFor(lastStation_))));
    }
    if (outcome == ReadOutcome::Interrupted)
        return false;
    if (outcome == ReadOutcome::Lost) {
        linkLost(error);
        return reopenLink();
    }
    return true;
}

// After a reply timed out on TCP: on a line that is not timed, what comes within one timeout
// is dropped first; then the connection is closed and a new one opened at once, without a
// pause when it connects.
bool ExchangeLoop::reopenAfterTimeout()
{
    const Clock::duration listen = guard_.listenBeforeReopen();
    if (listen > Clock::duration::zero() &&
        !dropStrayInput(Clock::now() + listen, Clock::duration::zero()))
        return false;
    if (!link_.isOpen())
        return true; // lost while listening, and open again
    link_.close();
    QString error;
    if (link_.open(error)) {
        for (ExchangeObserver *observer : loop_.observers)
            observer->linkReopened();
        if (trace_ != nullptr)
            trace_->note(
                QStringLiteral("%1: opened anew after a timeout").arg(link_.description()));
        return true;
    }
    linkLost(error);
    return reopenLink();
}

void ExchangeLoop::replyTimedOut(const RequestFrame &request, int got, Clock::duration timeout)
{
    const int station = request.var.station;
    guard_.timedOut(station);
    const QString within = millisecondsText(timeout);
    const QString reason = got == 0 ? QStringLiteral("no reply within %1").arg(within)
                                    : QStringLiteral("%1 of %2 bytes within %3")
                                          .arg(got)
                                          .arg(request.expectedReplyLength)
                                          .arg(within);
    if (!line_.timedOut(station, WallClock::now(), reason))
        return;
    lineChanged();
    // Its tags' values are no longer known to be the controller's.
    bool staled = false;
    for (std::size_t i = 0; i < tags_.size(); ++i) {
        if (stationOf(i) == station) {
            passes_.stale(static_cast<int>(i));
            staled = true;
        }
    }
    if (staled)
        tagsChanged();
}

void ExchangeLoop::strayReply(const QByteArray &reply)
{
    summary_.staleBytesDropped += static_cast<std::uint64_t>(reply.size());
    for (ExchangeObserver *observer : loop_.observers)
        observer->lateBytesDropped(static_cast<std::size_t>(reply.size()));
    if (trace_ != nullptr) {
        trace_->note(QStringLiteral("a reply sooner than the line lets it: an earlier request's"));
        trace_->lateBytesDropped(reply);
    }
    guard_.strayBytes(lastStation_);
}

ReadOutcome ExchangeLoop::receive(int expectedLength, QByteArray &reply, Clock::time_point deadline,
                                  QString &error)
{
    while (expectedLength < 0 || reply.size() < expectedLength) {
        const ReadOutcome outcome = link_.readSome(reply, deadline, error);
        if (outcome != ReadOutcome::Data)
            return expectedLength < 0 && outcome == ReadOutcome::TimedOut ? ReadOutcome::Data
                                                                          : outcome;
        if (expectedLength < 0)
            deadline = std::min(deadline, Clock::now() + kQuietAfterReply);
    }
    return ReadOutcome::Data;
}

VariableFigures *ExchangeLoop::figuresOf(const VarInfo &var)
{
    inFlightTag_ = -1;
    switch (roleOf(var)) {
    case VariableRole::Write:
        return &summary_.writes;
    case VariableRole::OnceRead:
        return &summary_.onceReads;
    case VariableRole::Read:
        break;
    }
    inFlightTag_ = passes_.indexOf(var.name);
    return inFlightTag_ < 0 ? nullptr
                            : &summary_.tags[static_cast<std::size_t>(inFlightTag_)].figures;
}

// `figures` are those of the variable that was in flight, `inFlight` its place in the tag
// list (-1: no tag): after a retry the result record still describes the variable finished
// before it. `doneAt` is when the reply was complete, `answeredAt` likewise on the wall clock
// for a good one.
void ExchangeLoop::countResult(const ExchangeResult &result, VariableFigures *figures, int inFlight,
                               Clock::time_point doneAt, WallClock::time_point answeredAt)
{
    const int code = result.code;
    switch (result.kind) {
    case ResultKind::Good:
        ++summary_.goodReplies;
        break;
    case ResultKind::Retry:
        ++summary_.retries;
        if (figures != nullptr)
            ++figures->retries;
        break;
    case ResultKind::GivenUp:
        ++summary_.givenUp[code];
        if (figures != nullptr)
            ++figures->givenUp[code];
        break;
    }

    // Only a finished variable is described by the result record; after a retry, or a good
    // reply that leaves the variable waiting for more, it still shows the one before.
    const VarInfo &record = *result.record;
    const VariableRole role = roleOf(record);
    if (result.finished && result.kind == ResultKind::GivenUp)
        report_.givenUp(labelOf(record), code);
    if (result.finished && result.kind == ResultKind::Good && role == VariableRole::Write)
        report_.writeFinished(labelOf(record));
    if (endedAny(result))
        handleEnded(result);
    if (result.finished && role == VariableRole::Read) {
        // The record names the variable that finished: as a rule the one in flight, found
        // without a search.
        const int tag = inFlight >= 0 && passes_.isTag(inFlight, record.name)
                            ? inFlight
                            : passes_.indexOf(record.name);
        if (tag >= 0)
            tagFinished(tag, result.kind == ResultKind::Good, doneAt, answeredAt);
    }
    if (result.finished)
        readInDoubt_ = false;
    checkCycleEnd();
}

// The writes and once-reads that ended in a call: counted and struck off the host's work, the
// once-reads and what a purge took reported (a write that ends well is reported from the
// result record, also when the host does not keep it, as the gateway does not).
void ExchangeLoop::handleEnded(const EndedInCall &ended)
{
    if (ended.writes.empty() && ended.onceReads.empty())
        return; // the most calls: nothing ended but a cyclic read
    DroppedWork dropped;
    for (const EndedWork &write : ended.writes) {
        const std::optional<PendingWrite> known = work_.takeWrite(write.id);
        switch (write.end) {
        case WorkEnd::GivenUp:
            if (known)
                ++summary_.writesNotDone;
            break;
        case WorkEnd::Purged:
            if (known)
                dropped.writes.push_back(*known);
            break;
        case WorkEnd::Done:
        case WorkEnd::NoFrame:
            break;
        }
    }
    for (const EndedWork &onceRead : ended.onceReads) {
        const std::optional<OnceRead> read = work_.takeOnceRead(onceRead.id);
        if (!read)
            continue;
        if (onceRead.end == WorkEnd::Purged) {
            dropped.onceReads.push_back(*read);
            continue;
        }
        const bool well = onceRead.end == WorkEnd::Done;
        // Both sides are references: the values read are not copied.
        static const std::vector<std::int32_t> kNoValues;
        const std::vector<std::int32_t> &values =
            well ? readImage(read->target.dataType, read->target.addressText, read->target.count)
                 : kNoValues;
        report_.onceReadFinished(labelOf(*read), well, values);
    }
    if (dropped.writes.empty() && dropped.onceReads.empty())
        return;
    summary_.writesNotDone += dropped.writes.size();
    report_.workDropped(droppedItems(dropped), static_cast<int>(dropped.writes.size()));
}

std::int32_t ExchangeLoop::stationOf(std::size_t tag) const
{
    return tag < loop_.tagStations.size() ? loop_.tagStations[tag] : settings_.defaultStation;
}

void ExchangeLoop::tagFinished(int index, bool good, Clock::time_point now,
                               WallClock::time_point at)
{
    if (good) {
        // Read now, before any other variable is sent: later the image may hold a write's
        // value that the controller has not answered yet.
        const HostTag &tag = tags_[static_cast<std::size_t>(index)];
        const Clock::time_point goodUntil = now + maxAge_.at(now);
        readImageInto(tag.dataType, tag.addressText, tag.count, tagValues_,
                      wholeReads_[static_cast<std::size_t>(index)] != 0);
        passes_.readWell(index, tagValues_, at, goodUntil, readInDoubt_);
        nextAgeCheck_ = std::min(nextAgeCheck_, goodUntil);
    } else {
        passes_.givenUp(index);
    }
    const TagValue &value = passes_.live(index);
    told_[static_cast<std::size_t>(index)] = value.qualityAt(now);
    for (ExchangeObserver *observer : loop_.observers)
        observer->tagFinished(index, value);
}

bool ExchangeLoop::nothingLeft() const
{
    // Without tags there is nothing to poll once the writes and once-reads are done.
    return tags_.empty() && lists_.idle();
}

// A cycle is due when none is open, there are tags, and the writes and once-reads handed
// over before the loop are done, so that the first cycle (--once) reads every tag after
// them. Work handed over later (--repeat-work) goes along with the cycles.
bool ExchangeLoop::cycleDue()
{
    startUpDone_ = startUpDone_ || lists_.idle();
    return startUpDone_ && !tags_.empty() && !passes_.passOpen();
}

// The one place where a cycle begins: before the request for its first frame is asked for,
// once --interval lets it (false when interrupted while waiting).
bool ExchangeLoop::beginCycle(Clock::time_point now)
{
    if (pacer_.paces()) {
        if (!pacer_.waitForCycleStart([this](Clock::time_point until) { return waitUntil(until); }))
            return false;
        now = Clock::now();
    }
    passes_.beginPass();
    maxAge_.passStarted(now);
    return true;
}

// The one place where a cycle ends: once every tag has been finished in it.
void ExchangeLoop::checkCycleEnd()
{
    if (!passes_.passComplete())
        return;
    passes_.endPass();
    ++summary_.cycles;
    if (loop_.reportCycles)
        report_.cycleEnded(summary_.cycles, tagReadings(), line_);
    pacer_.cycleEnded();
    for (ExchangeObserver *observer : loop_.observers)
        observer->cycleEnded();
    if (loop_.cycles && summary_.cycles >= *loop_.cycles)
        stopping_ = true;
}

std::vector<TagReading> ExchangeLoop::tagReadings() const
{
    std::vector<TagReading> readings;
    readings.reserve(tags_.size());
    const Clock::time_point now = Clock::now();
    for (std::size_t i = 0; i < tags_.size(); ++i)
        readings.push_back({&tags_[i], passes_.value(static_cast<int>(i), now)});
    return readings;
}

const std::vector<std::int32_t> &
ExchangeLoop::readImage(std::int32_t dataType, const QString &addressText, std::int32_t count)
{
    readImageInto(dataType, addressText, count, imageValues_);
    return imageValues_;
}

void ExchangeLoop::readImageInto(std::int32_t dataType, const QString &addressText,
                                 std::int32_t count, std::vector<std::int32_t> &values, bool whole)
{
    // The buffers keep their room: a read of the image allocates nothing. The driver writes
    // only what the image holds and leaves the rest of the bytes as they were, so they are
    // emptied first, unless every one of them is written: then they keep the size of the
    // read, which the read of the same tag in the next pass finds as it is.
    const int size = whole ? count * (isBitType(dataType) ? 1 : kImageWordBytes) : 0;
    if (imageBytes_.size() != size)
        imageBytes_.resize(size);
    if (api_.GetRegisterData(noName_, dataType, addressText, settings_.defaultStation, imageBytes_,
                             count) != 0)
        decodeImageValuesInto(dataType, imageBytes_, count, values);
    else
        values.clear();
}

void ExchangeLoop::linkEvent(const QString &message)
{
    report_.linkEvent(message);
    if (trace_ != nullptr)
        trace_->note(message);
}

void ExchangeLoop::linkLost(const QString &error)
{
    ++summary_.linkLosses;
    for (ExchangeObserver *observer : loop_.observers)
        observer->linkLost();
    linkEvent(QStringLiteral("%1: connection lost (%2)").arg(link_.description(), error));
    if (line_.linkDown(WallClock::now(), QStringLiteral("connection lost (%1)").arg(error)))
        lineChanged();
    passes_.staleAll();
    tagsChanged();
}

bool ExchangeLoop::reopenLink()
{
    for (;;) {
        if (!waitUntil(Clock::now() + backoff_.next()))
            return false;
        QString error;
        if (link_.open(error)) {
            for (ExchangeObserver *observer : loop_.observers)
                observer->linkReopened();
            linkEvent(QStringLiteral("%1: open again").arg(link_.description()));
            if (line_.linkUp(WallClock::now(), QStringLiteral("open again")))
                lineChanged();
            return true;
        }
        if (line_.linkDown(WallClock::now(), error))
            lineChanged();
        linkEvent(
            QStringLiteral("%1; next try in %2").arg(error, millisecondsText(backoff_.upcoming())));
    }
}

void ExchangeLoop::lineChanged()
{
    report_.lineChanged(line_);
    for (ExchangeObserver *observer : loop_.observers)
        observer->lineChanged(line_);
}

void ExchangeLoop::tagsChanged()
{
    const Clock::time_point now = Clock::now();
    nextAgeCheck_ = Clock::time_point::max();
    for (std::size_t i = 0; i < tags_.size(); ++i) {
        const TagValue &value = passes_.live(static_cast<int>(i));
        const ValueQuality quality = value.qualityAt(now);
        if ((quality == ValueQuality::Good || quality == ValueQuality::Uncertain) &&
            value.goodUntil)
            nextAgeCheck_ = std::min(nextAgeCheck_, *value.goodUntil);
        if (quality == told_[i])
            continue;
        told_[i] = quality;
        for (ExchangeObserver *observer : loop_.observers)
            observer->tagChanged(static_cast<int>(i), value);
    }
}

void ExchangeLoop::checkAges(Clock::time_point now)
{
    if (now >= nextAgeCheck_)
        tagsChanged();
}

bool ExchangeLoop::waitUntil(Clock::time_point until)
{
    for (;;) {
        checkAges(Clock::now());
        if (!sleepUntil(std::min(until, nextAgeCheck_)))
            return false;
        if (Clock::now() >= until)
            return true;
    }
}
