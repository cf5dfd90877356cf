// SPDX-License-Identifier: MIT
#include "fuzz/work_ledger.h"

#include <map>

#include "fuzz/frame_oracle.h"
#include "fuzz/fuzz_input.h"

namespace {
// True for codes other than 0, 1 and 100, so -1 or 7 counts as given up. Code 0 is neither given
// up nor good: it excuses no unsent write in settleWrites and no status but 2 in settleOnceReads.
bool givenUp(std::int32_t code)
{
    return code != 0 && code != 1 && code != 100;
}

bool good(std::int32_t code)
{
    return code == 1 || code == 100;
}

// The serial of a name the ledger gave; 0 for any other name.
std::uint64_t serialOf(const QString &name)
{
    if (!name.startsWith(QLatin1Char('n')))
        return 0;
    bool ok = false;
    // "n12" gives 12, while "n" and "n1x" fail the conversion and give 0. nextName counts from 1,
    // so 0 is free to mean a name from elsewhere.
    const std::uint64_t serial = name.mid(1).toULongLong(&ok);
    return ok ? serial : 0;
}
} // namespace

QString WorkLedger::nextName()
{
    return QStringLiteral("n%1").arg(++serial_);
}

void WorkLedger::reported(std::int32_t hostId, std::int32_t hostSubId, std::int32_t status)
{
    // Only kept here: the reports are judged and cleared when settle runs after the call.
    reports_.emplace_back(hostId, hostSubId, status);
}

template <typename Ended>
void WorkLedger::walk(std::vector<Known> &known, const QList<VarInfo *> &list, Ended ended)
{
    // Nothing changed: the common case, told by pointers alone.
    if (static_cast<std::size_t>(list.size()) == known.size()) {
        bool same = true;
        for (std::size_t i = 0; i < known.size() && same; ++i)
            same = known[i].is(list.at(static_cast<int>(i)));
        if (same)
            return;
    }
    // The head left and nothing else changed: the other common case, after a variable.
    if (static_cast<std::size_t>(list.size()) + 1 == known.size()) {
        // With [A, B, C] known and [B, C] listed, each known entry is compared one place further
        // on and only A ends. A list that became empty from one entry also passes, as there is
        // nothing to compare.
        bool rest = true;
        for (std::size_t i = 0; i < static_cast<std::size_t>(list.size()) && rest; ++i)
            rest = known[i + 1].is(list.at(static_cast<int>(i)));
        if (rest) {
            ended(known.front());
            known.erase(known.begin());
            return;
        }
    }
    // The general case. With n1, n2, n3 known, settledSerial_ 3 and the list n1, n3, n4: n3 is an
    // old name, so n2 before it has ended; n4 finds no known entry left and is added as new.
    std::vector<Known> now;
    now.reserve(static_cast<std::size_t>(list.size()));
    std::size_t i = 0;
    for (const VarInfo *entry : list) {
        // Known entries before this one that are not it have left, unless it is new (named
        // after the last call: appended or merged in place), when the known ones after it
        // may still be there.
        while (i < known.size() && !known[i].is(entry)) {
            const std::uint64_t serial = serialOf(entry->name);
            if (serial == 0 || serial > settledSerial_)
                break;
            ended(known[i]);
            ++i;
        }
        if (i < known.size() && known[i].is(entry)) {
            now.push_back(std::move(known[i]));
            ++i;
        } else {
            // The fields are copied because ended() may run after the entry was freed; from then
            // on its pointer serves for comparison and is not followed.
            now.push_back({entry, entry->name, entry->hostId, entry->hostSubId, entry->checkCode,
                           entry->dataType, entry->address, entry->count, entry->data.size()});
        }
    }
    for (; i < known.size(); ++i)
        ended(known[i]);
    known = std::move(now);
}

void WorkLedger::settleOnceReads(const QList<VarInfo *> &list, const ComInfo &settings,
                                 const CallOutcome &outcome)
{
    using Pair = std::pair<std::int32_t, std::int32_t>;
    std::map<Pair, int> expected;
    walk(onceReads_, list, [&](const Known &k) {
        // An entry that left with another checkCode is owed no report, so it is not counted.
        if (k.checkCode == settings.checkCode)
            ++expected[{k.hostId, k.hostSubId}];
    });
    std::map<Pair, int> heard;
    for (const auto &[hostId, hostSubId, status] : reports_) {
        ++heard[{hostId, hostSubId}];
        FUZZ_CHECK(status == 2 || (outcome.isDataCom && good(outcome.code)),
                   "a once-read reported with status %d after the result code %d", status,
                   outcome.isDataCom ? outcome.code : -1);
    }
    reports_.clear();
    // Two passes are needed: this one finds ended entries with too few or too many reports, the
    // next finds reports for a pair of which none ended.
    for (const auto &[pair, count] : expected)
        FUZZ_CHECK(heard[pair] == count, "%d reports of hostId %d hostSubId %d, %d ended",
                   heard[pair], pair.first, pair.second, count);
    for (const auto &[pair, count] : heard)
        FUZZ_CHECK(expected[pair] == count, "%d reports of hostId %d hostSubId %d, %d ended",
                   count, pair.first, pair.second, expected[pair]);
}

void WorkLedger::settleWrites(const QList<VarInfo *> &list, const CallOutcome &outcome)
{
    walk(writes_, list, [&](const Known &k) {
        // Erasing drops the mark together with the entry. A frame may have gone out several calls
        // before the entry leaves, so marks outlive a single settle.
        const bool sent = sent_.erase({k.entry, k.name.constData()}) != 0;
        const bool purged = outcome.isDataCom && givenUp(outcome.code);
        VarInfo write;
        write.dataType = k.dataType;
        write.count = k.count;
        write.data = QByteArray(k.dataSize, '\0');
        const bool unframed = expectedFrames(write, outcome.lengthPrefixed, true) == 0;
        FUZZ_CHECK(sent || outcome.isAdd || purged || unframed,
                   "a write of type %d at %d, count %d, left unsent (result code %d)",
                   k.dataType, k.address, k.count, outcome.code);
    });
}

void WorkLedger::settle(const Jetter &driver, const ComInfo &settings, const CallOutcome &outcome)
{
    settleOnceReads(driver.onceReadVarList, settings, outcome);
    settleWrites(driver.writeVarList, outcome);
    // Moved on last: both walks above tell new entries from old by the serial of the previous
    // call.
    settledSerial_ = serial_;
}
