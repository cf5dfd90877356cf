// SPDX-License-Identifier: MIT
#ifndef JETTER_SOAK_SOAK_CHECK_H
#define JETTER_SOAK_SOAK_CHECK_H

// jetter-soak's checker: an independent model of what the driver must do with each exchange, fed by
// the built-in controller's own record of what it injected, and compared with what the
// driver answered. It knows the driver's rules, not its code:
//
//   order      writes first, then once-reads, at most 5 of either in a row, then the next
//              cyclic read; the cyclic list goes round in tag order
//   frames     delimited: one frame a word element or written bit, one for a bit read;
//              length-prefixed: one frame a variable
//   retries    a failed frame is sent again until retryLimit failures in a row; the next
//              failure gives its variable up: 41 + t no reply, 71 + t wrong length
//              (t = hostId 0..11, else 0); every good reply clears the count
//   give-up    drops the waiting writes and once-reads of the station (all of them without
//              per-variable stations); each dropped once-read is reported as given up
//   callback   a once-read is reported exactly once: 1 read, 2 given up or dropped
//
// It also samples the process's resident size, to show that memory stays flat.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "hostcore/exchange/exchange_observer.h"
#include "hostcore/links/simulated_link.h"
#include "hostcore/work/host_tag.h"
#include "hostcore/work/pending_work.h"
#include "hostcore/work/start_requests.h"

struct SoakRules {
    bool delimited = true;
    std::int32_t station = 1; // the default station, which the cyclic reads address
    std::int32_t retryLimit = 2;
    bool perVariableStation = false;
    std::int32_t checkCode = 0;
    std::int32_t callbackTag = 0;
    std::vector<HostTag> tags;         // the cyclic list, in order
    std::uint64_t warmUpExchanges = 0; // memory is compared from here to the end
    std::uint64_t sampleEvery = 10000; // exchanges between two memory samples
};

class SoakCheck : public ExchangeObserver {
public:
    SoakCheck(const SoakRules &rules, SimulatedLink &link);

    void writeQueued(const QueuedWrite &write);
    void onceReadQueued(const OnceRead &read, std::int32_t hostId);

    void sending(const RequestFrame &request) override;
    void answered(const QByteArray &reply, const ExchangeResult &result) override;

    // The figures for the summary, memory sampled once more now; named counts in a fixed
    // order, then the mismatches found (the first few in words).
    std::vector<std::pair<QString, std::uint64_t>> figures();
    QStringList mismatchTexts() const { return mismatchTexts_; }
    std::uint64_t mismatches() const { return mismatches_; }

private:
    enum class Role { Read, Write, OnceRead };
    enum class Outcome { Good, NoReply, WrongLength };

    struct Entry { // a write or once-read the driver holds
        std::int32_t hostId = 0;
        std::int32_t hostSubId = 0; // once-reads
        std::int32_t station = 0;
        std::int32_t dataType = 0;
        std::int32_t address = 0;
        std::int32_t elements = 1;
    };
    struct InFlight {
        Role role = Role::Read;
        Entry entry;
        QString name;
        std::int32_t frames = 1;
        std::int32_t framesDone = 0;
        std::int32_t failures = 0;
    };

    void startVariable(const VarInfo &var, Role role);
    bool matches(const Entry &entry, const VarInfo &var) const;
    void checkServed(const ServedRequest &served, const InFlight &flight);
    Outcome outcomeOf(const ServedRequest &served);
    void finish(bool good, std::int32_t code, const VarInfo &result,
                std::vector<CallbackReport> &expected);
    void purge(std::int32_t station, std::vector<CallbackReport> &expected);
    void mismatch(const QString &text);
    void sampleMemory();

    SoakRules rules_;
    SimulatedLink &link_;
    std::deque<Entry> writes_;
    std::deque<Entry> onceReads_;
    std::size_t nextTag_ = 0;
    int writeStreak_ = 0;
    int onceReadStreak_ = 0;
    std::optional<InFlight> flight_;
    std::int32_t expectedReplyLength_ = 0;
    bool matchedCode_ = true; // the request in flight carries the settings' check code
    bool sent_ = false;

    std::uint64_t exchanges_ = 0;
    std::map<QString, std::uint64_t> injected_;
    std::map<QString, std::uint64_t> outcomes_; // "read 1", "write 41", ...
    std::uint64_t givenUp_ = 0;
    std::uint64_t purgedWrites_ = 0;
    std::uint64_t purgedOnceReads_ = 0;
    std::uint64_t callbacksWell_ = 0;
    std::uint64_t callbacksGivenUp_ = 0;
    std::uint64_t mismatches_ = 0;
    QStringList mismatchTexts_;
    std::uint64_t lastWorkFinishedAt_ = 0; // the exchange that last finished a write or once-read

    std::uint64_t rssWarmKiB_ = 0;
    std::uint64_t rssMaxAfterWarmKiB_ = 0;
    std::uint64_t rssEndKiB_ = 0;
    std::uint64_t peakKiB_ = 0;
};

#endif
