// SPDX-License-Identifier: MIT
#ifndef JETTER_FUZZ_WORK_LEDGER_H
#define JETTER_FUZZ_WORK_LEDGER_H

// The exchange fuzzer's account of the write and once-read lists. Every record the fuzzer
// adds carries a name no other one has, "n" and a serial that only grows (the driver copies
// names and reads them nowhere), so an entry is known by its name from one export call to
// the next. After each call the lists are compared with what they held before:
//
//   once-reads  every entry that left while its checkCode equals the settings' checkCode
//               was reported once by the callback (by hostId and hostSubId, status 1 only
//               after a good reply); no other report came
//   writes      every entry that left had a frame handed out, or was merged into by a newer
//               write (an add), purged by a give-up, or gives no frame in the variant
//
// Entries still waiting when the input ends are not counted.

#include <QString>

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "jetter/jetter_object.h"

// How the export call that just returned ended.
struct CallOutcome {
    bool isAdd = false;     // a list add: merges may replace waiting writes
    bool isDataCom = false; // the reply of a variable
    std::int32_t code = 1;  // DataCom's result code
    bool lengthPrefixed = false;
};

class WorkLedger {
public:
    QString nextName();

    // From the host's callback.
    void reported(std::int32_t hostId, std::int32_t hostSubId, std::int32_t status);
    // A write request was handed out for `head`, the write list's head. Entries are told
    // apart by their place and their name's text: SetRegisterData gives the entries of one
    // call the same name.
    void writeSent(const VarInfo &head) { sent_.emplace(&head, head.name.constData()); }

    // Compares the lists with the last call's and checks the reports.
    void settle(const Jetter &driver, const ComInfo &settings, const CallOutcome &outcome);

private:
    // An entry as it was at the last call. Entries keep their order in both lists: they
    // leave from any place, a merge replaces one in place, new ones come at the end.
    struct Known {
        const VarInfo *entry;
        QString name; // shares the entry's text, which so stays where it is
        std::int32_t hostId, hostSubId, checkCode, dataType, address, count, dataSize;

        // The same entry, its name still the one seen: an entry freed and another built at
        // its place cannot share the text that this record keeps alive.
        bool is(const VarInfo *other) const
        {
            return entry == other && name.constData() == other->name.constData();
        }
    };

    void settleOnceReads(const QList<VarInfo *> &list, const ComInfo &settings,
                         const CallOutcome &outcome);
    void settleWrites(const QList<VarInfo *> &list, const CallOutcome &outcome);
    // Walks `known` and `list` side by side: calls ended(k) for every known entry no longer
    // there, and makes `known` the list as it is now.
    template <typename Ended>
    void walk(std::vector<Known> &known, const QList<VarInfo *> &list, Ended ended);

    std::uint64_t serial_ = 0;
    std::uint64_t settledSerial_ = 0; // the last serial handed out before the last call
    std::vector<Known> onceReads_;
    std::vector<Known> writes_;
    std::set<std::pair<const VarInfo *, const QChar *>> sent_;
    std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> reports_;
};

#endif
