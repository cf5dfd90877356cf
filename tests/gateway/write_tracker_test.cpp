// SPDX-License-Identifier: MIT
// The write tracker with the loaded driver, the exchange loop and the built-in controller:
// each write's outcome as the driver finishes, gives up, purges or replaces it, and the value
// cache fed by the reads that finished.

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "gateway/log/log_report.h"
#include "gateway/tags/value_cache.h"
#include "gateway/tags/write_tracker.h"
#include "hostcore/driverapi/driver_library.h"
#include "hostcore/driverapi/driver_setup.h"
#include "hostcore/exchange/exchange_loop.h"
#include "hostcore/links/link_factory.h"

namespace {
using std::chrono::milliseconds;

struct Outcomes {
    std::mutex mutex;
    std::vector<std::pair<std::string, WriteOutcome>> seen; // in the order they came

    WriteDone note(const std::string &name)
    {
        return [this, name](WriteOutcome outcome, const std::string &) {
            const std::lock_guard<std::mutex> lock(mutex);
            seen.emplace_back(name, outcome);
        };
    }

    std::vector<std::pair<std::string, WriteOutcome>> all()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return seen;
    }
};

HostTag tagOf(const char *name, int type, int address, int count = 1)
{
    return {QString::fromLatin1(name), type,        QString::number(address), address, count,
            QStringLiteral("test"),    std::nullopt};
}

// One driver, loaded afresh in this test's process, with the tags and the built-in controller.
class Line {
public:
    Line(std::vector<HostTag> tags, BuiltInController controller = {},
         milliseconds writeTimeout = milliseconds(5000))
        : tags_(std::move(tags)), cache_(tags_.size())
    {
        QString error;
        library_ = DriverLibrary::load(QStringLiteral(JETTER_LIBRARY_PATH), error);
        EXPECT_TRUE(library_) << error.toStdString();
        DriverSettings driver;
        fillComInfo(comInfo_, driver);
        handOverSettings(library_->api(), comInfo_);
        lists_ = std::make_unique<DriverLists>(library_->api(), comInfo_);
        lists_->rebuild(tags_);
        LinkSettings link;
        link.builtIn = controller;
        link_ = makeBuiltInLink(link, driver.framing);
        EXPECT_TRUE(link_->open(error)) << error.toStdString();
        WriteTrackerSettings settings;
        settings.timeout = writeTimeout;
        tracker_ = std::make_unique<WriteTracker>(*lists_, settings);
    }

    WriteTracker &tracker() { return *tracker_; }
    const HostTag &tag(int index) const { return tags_[static_cast<std::size_t>(index)]; }
    TagValue value(int index) const { return cache_.value(index); }

    void runCycles(int cycles, milliseconds interval = milliseconds(0),
                   ExchangeObserver *watcher = nullptr)
    {
        LoopSettings settings;
        settings.cycles = cycles;
        settings.interval = interval;
        settings.timeout = milliseconds(20);
        settings.reportCycles = false;
        settings.observers = {tracker_.get(), &cache_};
        if (watcher != nullptr)
            settings.observers.push_back(watcher);
        PendingWork none;
        LogReport report;
        ExchangeLoop loop(*lists_, *link_, tags_, none, report, nullptr, settings);
        loop.run();
    }

private:
    std::unique_ptr<DriverLibrary> library_;
    ComInfo comInfo_;
    std::vector<HostTag> tags_;
    std::unique_ptr<DriverLists> lists_;
    std::unique_ptr<SimulatedLink> link_;
    ValueCache cache_;
    std::unique_ptr<WriteTracker> tracker_;
};

// Three writes to one variable before it is sent: the first is the head and goes; the second
// waits behind it and the third takes its place, so the second is superseded, answered when
// the third is done; the controller ends with the third value.
TEST(WriteTracker, ALaterWriteSupersedesTheWaitingOne)
{
    Line line({tagOf("speed", 6, 500), tagOf("lamps", 2, 3, 3)});
    Outcomes outcomes;
    line.tracker().write(line.tag(0), 0, {1}, outcomes.note("first"));
    line.tracker().write(line.tag(0), 0, {2}, outcomes.note("second"));
    line.tracker().write(line.tag(0), 0, {3}, outcomes.note("third"));
    line.tracker().write(line.tag(1), 1, {1, 1}, outcomes.note("bits"));
    line.runCycles(2);
    const std::vector<std::pair<std::string, WriteOutcome>> expected = {
        {"first", WriteOutcome::Done},
        {"third", WriteOutcome::Done},
        {"second", WriteOutcome::Superseded},
        {"bits", WriteOutcome::Done}};
    EXPECT_EQ(outcomes.all(), expected);
    EXPECT_EQ(line.value(0).values, std::vector<std::int32_t>{3});
    EXPECT_EQ(line.value(0).quality, ValueQuality::Good);
    EXPECT_EQ(line.value(1).values, (std::vector<std::int32_t>{0, 1, 1}));
}

// A controller that never answers: the write in flight is given up (failed), and the purge
// that follows takes the one waiting behind it (dropped). The value cache never shows the
// written value, which the image holds: no read finished well.
TEST(WriteTracker, AGivenUpWriteFailsAndThePurgeDropsTheWaitingOnes)
{
    BuiltInController silent;
    silent.dropPercent = 100;
    Line line({tagOf("speed", 6, 500), tagOf("level", 7, 20)}, silent);
    Outcomes outcomes;
    line.tracker().write(line.tag(0), 0, {11}, outcomes.note("speed"));
    line.tracker().write(line.tag(1), 0, {12}, outcomes.note("level"));
    line.runCycles(1);
    const std::vector<std::pair<std::string, WriteOutcome>> expected = {
        {"speed", WriteOutcome::Failed}, {"level", WriteOutcome::Dropped}};
    EXPECT_EQ(outcomes.all(), expected);
    EXPECT_EQ(line.value(0).quality, ValueQuality::GivenUp);
    EXPECT_TRUE(line.value(0).values.empty());
}

// No outcome in time is a timeout, given once: the driver's later answer is not given again.
TEST(WriteTracker, NoOutcomeInTimeIsATimeoutGivenOnce)
{
    Line line({tagOf("speed", 6, 500)}, {}, milliseconds(50));
    Outcomes outcomes;
    line.tracker().write(line.tag(0), 0, {5}, outcomes.note("late"));
    std::this_thread::sleep_for(milliseconds(300));
    line.runCycles(1);
    const std::vector<std::pair<std::string, WriteOutcome>> expected = {
        {"late", WriteOutcome::Timeout}};
    EXPECT_EQ(outcomes.all(), expected);
    EXPECT_EQ(line.value(0).values, std::vector<std::int32_t>{5});
}

// Holds the exchange of the first write on the link until another thread has made its writes:
// a writer that waited for the exchange would never return.
class HoldFirstWrite : public ExchangeObserver {
public:
    explicit HoldFirstWrite(std::function<void()> writes) : writes_(std::move(writes)) {}

    void sending(const RequestFrame &request) override
    {
        if (held_ || request.var.hostSubId != kWriteSubId)
            return;
        held_ = true;
        std::thread writer([this] {
            writes_();
            wroteWhileHeld_ = true;
        });
        writer.join();
    }
    bool wroteWhileHeld() const { return wroteWhileHeld_; }

private:
    std::function<void()> writes_;
    bool held_ = false;
    bool wroteWhileHeld_ = false;
};

// Writes that come while a write's exchange runs are handed to the driver after it: the one in
// flight is done first; of the three that came, the first goes out next, the second waits
// behind it and the third takes its place (the second superseded, answered with the third).
TEST(WriteTracker, WritesThatComeDuringAnExchangeAreHandedOverAfterIt)
{
    Line line({tagOf("speed", 6, 500)});
    Outcomes outcomes;
    line.tracker().write(line.tag(0), 0, {1}, outcomes.note("in flight"));
    HoldFirstWrite hold([&] {
        line.tracker().write(line.tag(0), 0, {2}, outcomes.note("next"));
        line.tracker().write(line.tag(0), 0, {3}, outcomes.note("waiting"));
        line.tracker().write(line.tag(0), 0, {4}, outcomes.note("last"));
    });
    line.runCycles(2, milliseconds(0), &hold);
    EXPECT_TRUE(hold.wroteWhileHeld());
    const std::vector<std::pair<std::string, WriteOutcome>> expected = {
        {"in flight", WriteOutcome::Done},
        {"next", WriteOutcome::Done},
        {"last", WriteOutcome::Done},
        {"waiting", WriteOutcome::Superseded}};
    EXPECT_EQ(outcomes.all(), expected);
    EXPECT_EQ(line.value(0).values, std::vector<std::int32_t>{4});
}

// Writes from several threads while the loop runs: each is answered exactly once, and every
// one is done.
TEST(WriteTracker, WritesFromOtherThreadsWhileTheLoopRuns)
{
    Line line({tagOf("a", 6, 1), tagOf("b", 6, 2)});
    Outcomes outcomes;
    // Cycles 5 ms apart: the loop outlasts the writers.
    std::thread loop([&] { line.runCycles(100, milliseconds(5)); });
    std::vector<std::thread> writers;
    for (int writer = 0; writer < 2; ++writer) {
        writers.emplace_back([&, writer] {
            for (int i = 0; i < 20; ++i) {
                line.tracker().write(line.tag(writer), 0, {i}, outcomes.note(std::to_string(writer)));
                std::this_thread::sleep_for(milliseconds(1));
            }
        });
    }
    for (std::thread &writer : writers)
        writer.join();
    loop.join();
    line.tracker().stop();
    const auto all = outcomes.all();
    ASSERT_EQ(all.size(), 40u);
    for (const auto &[name, outcome] : all)
        EXPECT_TRUE(outcome == WriteOutcome::Done || outcome == WriteOutcome::Superseded)
            << name << " " << writeOutcomeText(outcome);
}
} // namespace
