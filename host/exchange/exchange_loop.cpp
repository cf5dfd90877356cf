// SPDX-License-Identifier: MIT
#include "exchange/exchange_loop.h"

#include <algorithm>

#include "driverapi/byte_forms.h"
#include "driverapi/data_types.h"
#include "driverapi/once_read_callback.h"
#include "driverapi/result_codes.h"
#include "driverapi/start_requests.h"

namespace {
using std::chrono::milliseconds;

// With nothing to send the loop asks again after the gap, but never more often than this.
constexpr milliseconds kIdleWait(10);

// A reply of any length (expectedReplyLength -1) is complete once the line stays quiet
// this long after its last bytes.
constexpr milliseconds kQuietAfterReply(20);

// Room kept in the reply buffer: more than any reply the driver expects.
constexpr int kReplyRoom = 4096;

// The hostSubId the driver gives the cyclic read entries it builds from the tags.
constexpr std::int32_t kCyclicSubId = -1;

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
    return {role, var.name, var.dataType, var.address, count, var.station};
}

// "12.5 ms": the figure as it was given, without trailing zeros.
QString millisecondsText(Clock::duration duration)
{
    return QStringLiteral("%1 ms").arg(std::chrono::duration<double, std::milli>(duration).count(),
                                       0, 'g', 12);
}

VariableLabel labelOf(const OnceRead &read)
{
    return {VariableRole::OnceRead, read.target.label, read.target.dataType,
            read.target.address,    read.target.count, read.station};
}

// The dropped writes by their --write option, with the elements they did not write: the
// entries of one write (an element or value each) stand next to each other.
std::vector<DroppedItem> droppedItems(const DroppedWork &dropped,
                                      const std::vector<OnceRead> &purgedOnceReads)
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
                          write.elements, write.station},
                         write.text});
    }
    for (const std::vector<OnceRead> *reads : {&purgedOnceReads, &dropped.onceReads}) {
        for (const OnceRead &read : *reads)
            items.push_back({labelOf(read), QString()});
    }
    return items;
}
} // namespace

ExchangeLoop::ExchangeLoop(const DriverApi &api, ComInfo &settings, Link &link,
                           const std::vector<HostTag> &tags, PendingWork &work, HostReport &report,
                           FrameTrace *trace, const LoopSettings &loop)
    : api_(api), settings_(settings), link_(link), tags_(tags), work_(work), report_(report),
      trace_(trace), loop_(loop), pacer_(loop.interval), backoff_(loop.reconnectMax), passes_(tags),
      tagFigures_(tags.size())
{
    loop_.observers.push_back(&pacer_);
    reply_.reserve(kReplyRoom);
    imageBytes_.reserve(kReplyRoom);
}

ExchangeSummary ExchangeLoop::run()
{
    const Clock::time_point start = Clock::now();
    if (trace_ != nullptr)
        trace_->note(
            QStringLiteral("reply timeout %1, gap %2, interval %3, reconnect pause up to %4")
                .arg(millisecondsText(loop_.timeout), millisecondsText(loop_.gap),
                     millisecondsText(loop_.interval), millisecondsText(loop_.reconnectMax)));
    while (!stopping_ && !interruptRequested()) {
        if (cycleDue() && !beginCycle())
            break;
        const RequestFrame *request = api_.ComCommunication();
        if (request == nullptr) {
            const Clock::duration idle = std::max<Clock::duration>(loop_.gap, kIdleWait);
            if (stopping_ || nothingLeft() || !sleepUntil(Clock::now() + idle))
                break;
            continue;
        }
        if (!exchange(*request) || stopping_ || nothingLeft())
            break;
        if (loop_.gap > Clock::duration::zero() && !sleepUntil(Clock::now() + loop_.gap))
            break;
    }
    summary_.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    summary_.interrupted = interruptRequested();
    summary_.peer = link_.peerCounters();
    summary_.tags.clear();
    for (std::size_t i = 0; i < tags_.size(); ++i)
        summary_.tags.push_back(
            {tags_[i].name, tagFigures_[i], passes_.value(static_cast<int>(i))});
    return summary_;
}

bool ExchangeLoop::exchange(const RequestFrame &request)
{
    if (!link_.isOpen() && !reopenLink())
        return false;
    if (!dropStrayInput())
        return false;

    // The request stays valid until DataCom; what is needed after it is copied now.
    const int expected = request.expectedReplyLength;
    VariableFigures *figures = figuresOf(request.var);
    // One buffer for every reply: emptied, it keeps its bytes' room.
    QByteArray &reply = reply_;
    reply.resize(0);
    QString error;
    if (trace_ != nullptr)
        trace_->sent(request.frame, labelOf(request.var));
    for (ExchangeObserver *observer : loop_.observers)
        observer->sending(request);
    const Clock::time_point sentAt = Clock::now();
    if (link_.send(request.frame, error)) {
        ++summary_.framesSent;
        if (figures != nullptr)
            ++figures->frames;
        const ReadOutcome outcome = receive(expected, reply, sentAt + loop_.timeout, error);
        if (outcome == ReadOutcome::Interrupted)
            return false;
        if (figures != nullptr)
            figures->roundTrips.add(Clock::now() - sentAt);
        if (outcome == ReadOutcome::Lost)
            linkLost(error);
    } else {
        linkLost(error);
    }
    if (expected < 0 ? reply.isEmpty() : reply.size() != expected)
        link_.replyIncomplete();
    // A reply that did not come in time (nothing, or too few bytes) may still come: the drain
    // before the next send listens for it. A link opened again has nothing of the old one's.
    const bool late = expected < 0 ? reply.isEmpty() : reply.size() < expected;
    listenUntil_ = late && link_.isOpen() ? Clock::now() + loop_.timeout : Clock::time_point();

    ++summary_.exchanges;
    for (ExchangeObserver *observer : loop_.observers)
        observer->replyComing();
    const VarInfo *result = api_.DataCom(reply, reply.size());
    if (trace_ != nullptr)
        trace_->replied(reply, expected, result->spare);
    for (ExchangeObserver *observer : loop_.observers)
        observer->answered(reply, *result);
    if (resultKind(result->spare) == ResultKind::Good)
        backoff_.reset();
    countResult(*result, figures);
    if (loop_.exchanges && summary_.exchanges >= *loop_.exchanges)
        stopping_ = true;
    return true;
}

// Before each send: the input that came since the last reply is dropped and counted, and
// after a reply that did not come in time so is whatever comes until one timeout after it.
// A controller that was only slow answers in that window; sent at once, the next frame would
// take the late reply for its own, and every reply after it would be taken for the one before.
bool ExchangeLoop::dropStrayInput()
{
    QByteArray dropped;
    QString error;
    const ReadOutcome outcome = link_.dropStrayInput(dropped, listenUntil_, error);
    listenUntil_ = Clock::time_point();
    if (!dropped.isEmpty()) {
        summary_.staleBytesDropped += static_cast<std::uint64_t>(dropped.size());
        if (trace_ != nullptr)
            trace_->lateBytesDropped(dropped);
    }
    if (outcome == ReadOutcome::Interrupted)
        return false;
    if (outcome == ReadOutcome::Lost) {
        linkLost(error);
        return reopenLink();
    }
    return true;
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
    switch (roleOf(var)) {
    case VariableRole::Write:
        return &summary_.writes;
    case VariableRole::OnceRead:
        return &summary_.onceReads;
    case VariableRole::Read:
        break;
    }
    const int tag = passes_.indexOf(var.name);
    return tag < 0 ? nullptr : &tagFigures_[static_cast<std::size_t>(tag)];
}

// `figures` are those of the variable that was in flight: after a retry the result record
// still describes the variable finished before it.
void ExchangeLoop::countResult(const VarInfo &result, VariableFigures *figures)
{
    const int code = result.spare;
    const ResultKind kind = resultKind(code);
    switch (kind) {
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
    const bool finished =
        kind == ResultKind::GivenUp ||
        (kind == ResultKind::Good && settings_.receivedReplies >= settings_.expectedReplies);
    const VariableRole role = roleOf(result);
    const bool givenUp = finished && kind == ResultKind::GivenUp;
    if (givenUp)
        report_.givenUp(labelOf(result), code);
    if (finished && role == VariableRole::Write) {
        const bool known =
            work_.writeFinished(result.station, result.dataType, result.address).has_value();
        if (kind == ResultKind::Good)
            report_.writeFinished(labelOf(result));
        else if (known)
            ++summary_.writesNotDone;
    }
    // The callback ran inside DataCom, for this variable or for once-reads a give-up purged.
    const std::vector<OnceRead> purged = handleOnceReadReports(givenUp ? &result : nullptr);
    if (givenUp)
        dropWorkAfterGiveUp(result.station, purged);
    if (finished && role == VariableRole::Read)
        tagFinished(result, kind == ResultKind::Good);
    checkCycleEnd();
}

void ExchangeLoop::tagFinished(const VarInfo &result, bool good)
{
    const int index = passes_.indexOf(result.name);
    if (index < 0)
        return;
    if (good) {
        // Read now, before any other variable is sent: later the image may hold a write's
        // value that the controller has not answered yet.
        const HostTag &tag = tags_[static_cast<std::size_t>(index)];
        passes_.readWell(index, readImage(tag.dataType, tag.addressText, tag.count),
                         WallClock::now());
    } else {
        passes_.givenUp(index);
    }
    const TagValue value = passes_.value(index);
    for (ExchangeObserver *observer : loop_.observers)
        observer->tagFinished(index, value);
}

std::vector<OnceRead> ExchangeLoop::handleOnceReadReports(const VarInfo *givenUp)
{
    std::vector<OnceRead> purged;
    if (notedOnceReadReports().empty())
        return purged; // the callback did not run: the common case, a cyclic read
    for (const OnceReadReport &noted : takeOnceReadReports()) {
        if (noted.callbackTag != settings_.callbackTag)
            continue;
        const std::optional<OnceRead> read = work_.takeOnceRead(noted.hostSubId);
        if (!read)
            continue;
        const bool well = noted.status == kOnceReadFinishedWell;
        // Status 2 in the call that gave another variable up: the purge took it.
        if (!well && givenUp != nullptr &&
            (roleOf(*givenUp) != VariableRole::OnceRead || givenUp->hostSubId != noted.hostSubId)) {
            purged.push_back(*read);
            continue;
        }
        report_.onceReadFinished(
            labelOf(*read), well,
            well ? readImage(read->target.dataType, read->target.addressText, read->target.count)
                 : std::vector<std::int32_t>());
    }
    return purged;
}

void ExchangeLoop::dropWorkAfterGiveUp(std::int32_t station,
                                       const std::vector<OnceRead> &purgedOnceReads)
{
    const DroppedWork dropped = work_.dropAfterGiveUp(station);
    if (dropped.writes.empty() && dropped.onceReads.empty() && purgedOnceReads.empty())
        return;
    summary_.writesNotDone += dropped.writes.size();
    report_.workDropped(droppedItems(dropped, purgedOnceReads),
                        static_cast<int>(dropped.writes.size()));
}

bool ExchangeLoop::nothingLeft() const
{
    // Without tags there is nothing to poll once the writes and once-reads are done.
    return tags_.empty() && work_.empty();
}

// A cycle is due when none is open, there are tags, and the writes and once-reads handed
// over before the loop are done, so that the first cycle (--once) reads every tag after
// them. Work handed over later (--repeat-work) goes along with the cycles.
bool ExchangeLoop::cycleDue()
{
    startUpDone_ = startUpDone_ || work_.empty();
    return startUpDone_ && !tags_.empty() && !passes_.passOpen();
}

// The one place where a cycle begins: before the request for its first frame is asked for,
// once --interval lets it (false when interrupted while waiting).
bool ExchangeLoop::beginCycle()
{
    if (!pacer_.waitForCycleStart())
        return false;
    passes_.beginPass();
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
        report_.cycleEnded(summary_.cycles, tagReadings());
    for (ExchangeObserver *observer : loop_.observers)
        observer->cycleEnded();
    if (loop_.cycles && summary_.cycles >= *loop_.cycles)
        stopping_ = true;
}

std::vector<TagReading> ExchangeLoop::tagReadings() const
{
    std::vector<TagReading> readings;
    readings.reserve(tags_.size());
    for (std::size_t i = 0; i < tags_.size(); ++i)
        readings.push_back({&tags_[i], passes_.value(static_cast<int>(i))});
    return readings;
}

const std::vector<std::int32_t> &
ExchangeLoop::readImage(std::int32_t dataType, const QString &addressText, std::int32_t count)
{
    // Emptied, the buffers keep their room: a read of the image allocates nothing.
    imageBytes_.resize(0);
    imageValues_.clear();
    if (api_.GetRegisterData(QString(), dataType, addressText, settings_.defaultStation,
                             imageBytes_, count) != 0)
        decodeImageValuesInto(dataType, imageBytes_, count, imageValues_);
    return imageValues_;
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
}

bool ExchangeLoop::reopenLink()
{
    for (;;) {
        if (!sleepUntil(Clock::now() + backoff_.next()))
            return false;
        QString error;
        if (link_.open(error)) {
            linkEvent(QStringLiteral("%1: open again").arg(link_.description()));
            return true;
        }
        linkEvent(
            QStringLiteral("%1; next try in %2").arg(error, millisecondsText(backoff_.upcoming())));
    }
}
