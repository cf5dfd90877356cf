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

VariableLabel labelOf(const VarInfo &var)
{
    const VariableRole role = var.hostSubId == kWriteSubId    ? VariableRole::Write
                              : var.hostSubId == kCyclicSubId ? VariableRole::Read
                                                              : VariableRole::OnceRead;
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
} // namespace

ExchangeLoop::ExchangeLoop(const DriverApi &api, ComInfo &settings, Link &link,
                           const std::vector<HostTag> &tags, PendingWork &work, HostReport &report,
                           FrameTrace *trace, const LoopSettings &loop)
    : api_(api), settings_(settings), link_(link), tags_(tags), work_(work), report_(report),
      trace_(trace), loop_(loop), pacer_(loop.interval), backoff_(loop.reconnectMax)
{
    loop_.observers.push_back(&pacer_);
    for (const HostTag &tag : tags_) {
        if (!tagIndex_.contains(tag.name))
            tagIndex_.insert(tag.name, tagIndex_.size());
    }
    tagFinished_.assign(static_cast<std::size_t>(tagIndex_.size()), 0);
    reply_.reserve(kReplyRoom);
}

ExchangeSummary ExchangeLoop::run()
{
    const Clock::time_point start = Clock::now();
    pacer_.start();
    cycleBeganIdle_ = work_.empty();
    if (trace_ != nullptr)
        trace_->note(
            QStringLiteral("reply timeout %1, gap %2, interval %3, reconnect pause up to %4")
                .arg(millisecondsText(loop_.timeout), millisecondsText(loop_.gap),
                     millisecondsText(loop_.interval), millisecondsText(loop_.reconnectMax)));
    while (!stopping_ && !interruptRequested()) {
        if (!pacer_.waitForCycleStart())
            break;
        const RequestFrame *request = api_.ComCommunication();
        if (request == nullptr) {
            checkCycleEnd();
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
    // One buffer for every reply: emptied, it keeps its bytes' room.
    QByteArray &reply = reply_;
    reply.resize(0);
    QString error;
    if (trace_ != nullptr)
        trace_->sent(request.frame, labelOf(request.var));
    for (ExchangeObserver *observer : loop_.observers)
        observer->sending(request);
    if (link_.send(request.frame, error)) {
        ++summary_.framesSent;
        const ReadOutcome outcome = receive(expected, reply, error);
        if (outcome == ReadOutcome::Interrupted)
            return false;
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
    const VarInfo *result = api_.DataCom(reply, reply.size());
    if (trace_ != nullptr)
        trace_->replied(reply, expected, result->spare);
    for (ExchangeObserver *observer : loop_.observers)
        observer->answered(reply, *result);
    if (resultKind(result->spare) == ResultKind::Good)
        backoff_.reset();
    countResult(*result);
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

ReadOutcome ExchangeLoop::receive(int expectedLength, QByteArray &reply, QString &error)
{
    Clock::time_point deadline = Clock::now() + loop_.timeout;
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

void ExchangeLoop::countResult(const VarInfo &result)
{
    const int code = result.spare;
    const ResultKind kind = resultKind(code);
    switch (kind) {
    case ResultKind::Good:
        ++summary_.goodReplies;
        break;
    case ResultKind::Retry:
        ++summary_.retries;
        failureInCycle_ = true;
        break;
    case ResultKind::GivenUp:
        ++summary_.givenUp[code];
        break;
    }

    // Only a finished variable is described by the result record; after a retry, or a good
    // reply that leaves the variable waiting for more, it still shows the one before.
    const bool finished =
        kind == ResultKind::GivenUp ||
        (kind == ResultKind::Good && settings_.receivedReplies >= settings_.expectedReplies);
    const VariableLabel variable = labelOf(result);
    if (finished && kind == ResultKind::GivenUp)
        report_.givenUp(variable, code);
    if (finished && variable.role == VariableRole::Write) {
        work_.writeFinished(result.station);
        if (kind == ResultKind::Good)
            report_.writeFinished(variable);
    }
    // The callback ran inside DataCom, for this variable or for once-reads a give-up dropped.
    handleOnceReadReports();
    if (finished && kind == ResultKind::GivenUp)
        dropWorkAfterGiveUp(result.station);
    if (finished && variable.role == VariableRole::Read)
        noteTagFinished(result, kind == ResultKind::Good);
    checkCycleEnd();
}

void ExchangeLoop::noteTagFinished(const VarInfo &result, bool good)
{
    const auto known = tagIndex_.constFind(result.name);
    if (known == tagIndex_.constEnd()) {
        otherNamesFinished_.insert(result.name);
    } else if (tagFinished_[static_cast<std::size_t>(known.value())] == 0) {
        tagFinished_[static_cast<std::size_t>(known.value())] = 1;
        ++tagsFinished_;
    }
    if (!good)
        failureInCycle_ = true;
}

bool ExchangeLoop::cycleEnded()
{
    if (settings_.cycleDone == 1)
        return true;
    return failureInCycle_ && !tags_.empty() &&
           tagsFinished_ + static_cast<std::size_t>(otherNamesFinished_.size()) >= tags_.size();
}

void ExchangeLoop::handleOnceReadReports()
{
    for (const OnceReadReport &noted : takeOnceReadReports()) {
        if (noted.callbackTag != settings_.callbackTag)
            continue;
        const std::optional<OnceRead> read = work_.takeOnceRead(noted.hostSubId);
        if (!read)
            continue;
        const bool well = noted.status == kOnceReadFinishedWell;
        report_.onceReadFinished(
            labelOf(*read), well,
            well ? readImage(read->target.dataType, read->target.addressText, read->target.count)
                 : std::vector<std::int32_t>());
    }
}

void ExchangeLoop::dropWorkAfterGiveUp(std::int32_t station)
{
    int writes = 0;
    const std::vector<OnceRead> onceReads = work_.dropAfterGiveUp(station, writes);
    if (writes > 0 || !onceReads.empty())
        report_.workDropped(writes, static_cast<int>(onceReads.size()));
}

bool ExchangeLoop::nothingLeft() const
{
    // Without tags there is nothing to poll once the writes and once-reads are done.
    return tags_.empty() && work_.empty();
}

void ExchangeLoop::checkCycleEnd()
{
    if (!cycleEnded())
        return;
    // The driver leaves cycleDone at 1; back at 0 it counts towards the next cycle end.
    settings_.cycleDone = 0;
    std::fill(tagFinished_.begin(), tagFinished_.end(), 0);
    tagsFinished_ = 0;
    if (!otherNamesFinished_.isEmpty())
        otherNamesFinished_.clear();
    failureInCycle_ = false;
    for (ExchangeObserver *observer : loop_.observers)
        observer->cycleEnded();
    const bool counted = cycleBeganIdle_;
    cycleBeganIdle_ = work_.empty();
    if (!counted)
        return;
    ++summary_.cycles;
    if (loop_.reportCycles) {
        std::vector<TagReading> readings;
        for (const HostTag &tag : tags_)
            readings.push_back({&tag, readImage(tag.dataType, tag.addressText, tag.count)});
        report_.cycleEnded(summary_.cycles, readings);
    }
    if (loop_.cycles && summary_.cycles >= *loop_.cycles)
        stopping_ = true;
}

std::vector<std::int32_t> ExchangeLoop::readImage(std::int32_t dataType, const QString &addressText,
                                                  std::int32_t count)
{
    QByteArray bytes;
    if (api_.GetRegisterData(QString(), dataType, addressText, settings_.defaultStation, bytes,
                             count) == 0)
        return {};
    return decodeImageValues(dataType, bytes, count);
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
