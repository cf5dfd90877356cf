// SPDX-License-Identifier: MIT
// The model of the driver's lists against the real library, loaded by its path: each row hands
// the driver writes and once-reads through the model, with the outcome the model must tell for
// each add written out, then runs the exchange until the lists are idle, answering every
// request as a controller would (or not at all, for the variables the row silences). What the
// controller was sent, and what the model says ended, are written out too: a model whose rules
// drift from the driver's (the merge, the head never merged into, the purge by station, the
// 1024 limit, an entry that gives no frame) fails here.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/reply_generator.h"
#include "hostcore/driverapi/driver_library.h"
#include "hostcore/driverapi/driver_setup.h"
#include "hostcore/work/driver_lists.h"

namespace {
struct Step {
    enum Kind { Write, OnceRead, Writes } kind;
    std::string name; // Writes: the prefix of `count` names, "w0", "w1", ...
    int dataType = 6;
    std::string address; // Writes: the first of `count` addresses
    int station = 1;
    int count = 1;              // Writes: how many
    std::string expect;         // the add's outcome: "added", "merged NAME", "list-full", ...
    std::int32_t hostSubId = 0; // once-reads
};

struct Case {
    const char *name;
    bool lengthPrefixed;
    bool perVariableStation;
    int setRegisterMode;
    std::vector<Step> steps;
    std::set<std::string> silent; // variables whose every request goes unanswered
    std::size_t holds;            // the write list's size after the adds
    // The variables the controller got a frame of, in order, and what the model said ended,
    // in order; null where a row names only some of what was sent (mustSend, mustNotSend).
    const char *sent;
    const char *ended;
    std::set<std::string> mustSend = {};
    std::set<std::string> mustNotSend = {};
};

Step write(const std::string &name, const std::string &address, const std::string &expect,
           int station = 1, int dataType = 6)
{
    return {Step::Write, name, dataType, address, station, 1, expect};
}

Step onceRead(const std::string &name, std::int32_t hostSubId, const std::string &address,
              const std::string &expect, int station = 1)
{
    return {Step::OnceRead, name, 6, address, station, 1, expect, hostSubId};
}

const char *wordOf(WriteAdd outcome)
{
    switch (outcome) {
    case WriteAdd::Added:
        return "added";
    case WriteAdd::Merged:
        return "merged";
    case WriteAdd::ListFull:
        return "list-full";
    case WriteAdd::Refused:
        return "refused";
    case WriteAdd::ImageOnly:
        return "image-only";
    }
    return "?";
}

const char *wordOf(OnceReadAdd outcome)
{
    switch (outcome) {
    case OnceReadAdd::Added:
        return "added";
    case OnceReadAdd::Waiting:
        return "waiting";
    case OnceReadAdd::ListFull:
        return "list-full";
    case OnceReadAdd::Refused:
        return "refused";
    }
    return "?";
}

const char *wordOf(WorkEnd end)
{
    switch (end) {
    case WorkEnd::Done:
        return "done";
    case WorkEnd::GivenUp:
        return "given-up";
    case WorkEnd::Purged:
        return "purged";
    case WorkEnd::NoFrame:
        return "no-frame";
    }
    return "?";
}

// The library by its path; null, with a failure, when it does not load.
std::unique_ptr<DriverLibrary> loadDriver()
{
    QString error;
    std::unique_ptr<DriverLibrary> library =
        DriverLibrary::load(QStringLiteral(JETTER_LIBRARY_PATH), error);
    if (!library)
        ADD_FAILURE() << error.toStdString();
    return library;
}

// clang-format off
const Case kCases[] = {
    {"MergesIntoTheWaitingEntryNeverTheHead", false, false, 2,
     {write("a1", "10", "added"), write("b", "20", "added"),
      // The head a1 is never compared: a2 goes behind b, and a3 takes a2's place.
      write("a2", "10", "added"), write("a3", "10", "merged a2")},
     {}, 3, "a1 b a3", "a1 done, b done, a3 done"},
    {"TheHeadIsNotMergedIntoBeforeItIsSent", false, false, 2,
     {write("a1", "10", "added"), write("a2", "10", "added")},
     {}, 2, "a1 a2", "a1 done, a2 done"},
    {"AMergeIntoAMergedEntrySupersedesItAgain", false, false, 2,
     {write("h", "5", "added"), write("a1", "10", "added"), write("a2", "10", "merged a1"),
      write("a3", "10", "merged a2")},
     {}, 2, "h a3", "h done, a3 done"},
    // Three sends of s2a (the retry limit is 2), then its station's work is purged; the
    // other station's stays and goes out.
    {"AGiveUpPurgesItsStationOnly", true, true, 2,
     {write("s2a", "10", "added", 2), write("s1", "11", "added", 1),
      write("s2b", "12", "added", 2), onceRead("r2", 0, "13", "added", 2),
      onceRead("r1", 1, "14", "added", 1)},
     {"s2a"}, 3, "s2a s2a s2a s1 r1",
     "s2a given-up, s2b purged, r2 purged, s1 done, r1 done"},
    {"WithoutPerVariableStationsAGiveUpPurgesEveryStation", true, false, 2,
     {write("a", "10", "added", 2), write("b", "11", "added", 1),
      onceRead("r", 0, "12", "added")},
     {"a"}, 2, "a a a", "a given-up, b purged, r purged"},
    {"AGivenUpOnceReadAndThePurgeBehindIt", false, false, 2,
     {onceRead("r1", 0, "10", "added"), onceRead("r2", 1, "11", "added"),
      write("w", "12", "added")},
     {"r1"}, 1, "w r1 r1 r1", "w done, r1 given-up, r2 purged"},
    // 1024 writes w0 to w1023 at addresses 0 to 1023: one more is dropped, one of a waiting
    // variable still merges, and one of the head's variable is dropped: the head is never
    // merged into.
    {"TheListTakes1024WritesAndMergesAtItsLimit", true, false, 2,
     {{Step::Writes, "w", 6, "0", 1, 1024, "added"}, write("more", "2000", "list-full"),
      write("again", "7", "merged w7"), write("head", "0", "list-full")},
     {}, 1024, nullptr, nullptr, {"w0", "w6", "again", "w8", "w1023"}, {"w7", "more", "head"}},
    {"OnceReadsWaitingAlreadyOrRefused", false, false, 2,
     {onceRead("r", 4, "5", "added"), onceRead("r", 4, "5", "waiting"),
      onceRead("bad", 5, "x5", "refused")},
     {}, 0, "r", "r done"},
    // Type 8 has no delimited write frame: the entry waits until its turn, then the driver
    // drops it without a result.
    {"AWriteThatGivesNoFrameIsDroppedAtItsTurn", false, false, 2,
     {write("z", "10", "added", 1, 8), write("a", "11", "added")},
     {}, 2, "a", "z no-frame, a done"},
    {"OutsideMode2OnlyTheImageChanges", false, false, 0,
     {write("a", "10", "image-only"), write("bad", "-1", "refused")},
     {}, 0, "", ""},
};
// clang-format on

class DriverListsRules : public ::testing::TestWithParam<Case> {};

TEST_P(DriverListsRules, TellWhatTheDriverDid)
{
    const Case &c = GetParam();
    const std::unique_ptr<DriverLibrary> library = loadDriver();
    ASSERT_TRUE(library);
    const DriverApi &api = library->api();
    DriverSettings chosen;
    chosen.framing = c.lengthPrefixed ? WireFraming::LengthPrefixed : WireFraming::Delimited;
    chosen.perVariableStation = c.perVariableStation;
    chosen.setRegisterMode = c.setRegisterMode;
    ComInfo settings;
    fillComInfo(settings, chosen);
    handOverSettings(api, settings);
    DriverLists lists(api, settings);

    std::vector<std::string> names; // by WorkId - 1
    const auto add = [&](const Step &step, const std::string &name, const std::string &address,
                         const std::string &expect) {
        names.push_back(name);
        const WorkId id = names.size();
        std::string got;
        if (step.kind == Step::OnceRead) {
            VarInfo var;
            var.hostSubId = step.hostSubId;
            var.checkCode = settings.checkCode;
            var.framing = settings.framing;
            var.name = QString::fromStdString(name);
            var.addressText = QString::fromStdString(address);
            var.dataType = step.dataType;
            var.station = step.station;
            var.count = 1;
            got = wordOf(lists.addOnceRead(id, var));
        } else {
            // Four bytes of a word value, least significant first.
            const QByteArray data("\x01\x00\x00\x00", 4);
            const WriteAdded added =
                lists.addWrite(id, QString::fromStdString(name), step.dataType,
                               QString::fromStdString(address), step.station, data, 2, 0);
            got = wordOf(added.outcome);
            if (added.superseded)
                got += " " + names.at(static_cast<std::size_t>(*added.superseded - 1));
        }
        EXPECT_EQ(got, expect) << name;
    };
    for (const Step &step : c.steps) {
        if (step.kind != Step::Writes) {
            add(step, step.name, step.address, step.expect);
            continue;
        }
        for (int i = 0; i < step.count; ++i)
            add(step, step.name + std::to_string(i), std::to_string(std::stoi(step.address) + i),
                step.expect);
    }
    EXPECT_EQ(lists.writesWaiting(), c.holds);
    EXPECT_EQ(api.AddListWriteVar(nullptr, 0), static_cast<std::int32_t>(c.holds));

    std::string sent;
    std::string ended;
    const auto note = [&](const EndedInCall &call) {
        for (const EndedWorkList *list : {&call.writes, &call.onceReads}) {
            for (const EndedWork &work : *list)
                ended += (ended.empty() ? "" : ", ") +
                         names.at(static_cast<std::size_t>(work.id - 1)) + " " + wordOf(work.end);
        }
    };
    std::set<std::string> sentNames;
    for (int calls = 0; calls < 5000 && !lists.idle(); ++calls) {
        const RequestAsked asked = lists.next();
        note(asked);
        if (asked.request == nullptr)
            continue;
        const std::string name = asked.request->var.name.toStdString();
        sent += (sent.empty() ? "" : " ") + name;
        sentNames.insert(name);
        const QByteArray reply = c.silent.count(name) != 0
                                     ? QByteArray()
                                     : replyTo(*asked.request, [](std::int32_t) { return 1; });
        note(lists.answer(reply, reply.size()));
    }
    EXPECT_TRUE(lists.idle());
    EXPECT_EQ(api.AddListWriteVar(nullptr, 0), 0);
    if (c.sent != nullptr) {
        EXPECT_EQ(sent, c.sent);
    }
    if (c.ended != nullptr) {
        EXPECT_EQ(ended, c.ended);
    }
    for (const std::string &name : c.mustSend)
        EXPECT_EQ(sentNames.count(name), 1u) << name;
    for (const std::string &name : c.mustNotSend)
        EXPECT_EQ(sentNames.count(name), 0u) << name;
}

INSTANTIATE_TEST_SUITE_P(Rows, DriverListsRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &parameter) {
                             return parameter.param.name;
                         });
} // namespace

// The model keeps the entries of work that ended for the work after it: round after round,
// with merges and a give-up's purge in between, it still tells what the driver did.
TEST(DriverListsRounds, WorkHandedOverAgainAfterTheListsDrainedIsToldAsTheFirst)
{
    const std::unique_ptr<DriverLibrary> library = loadDriver();
    ASSERT_TRUE(library);
    const DriverApi &api = library->api();
    DriverSettings chosen;
    chosen.framing = WireFraming::LengthPrefixed;
    chosen.perVariableStation = true;
    ComInfo settings;
    fillComInfo(settings, chosen);
    handOverSettings(api, settings);
    DriverLists lists(api, settings);

    WorkId next = 1;
    const QByteArray data("\x01\x00\x00\x00", 4);
    const auto write = [&](int address, int station = 1) {
        return lists.addWrite(next++, QStringLiteral("w%1").arg(address), 6,
                              QString::number(address), station, data, 2, 0);
    };
    // Runs until idle, station 2 silent; the ids that ended, with their ends.
    const auto drain = [&] {
        std::vector<std::pair<WorkId, WorkEnd>> ended;
        const auto note = [&](const EndedInCall &call) {
            for (const EndedWork &work : call.writes)
                ended.push_back({work.id, work.end});
        };
        for (int calls = 0; calls < 1000 && !lists.idle(); ++calls) {
            const RequestAsked asked = lists.next();
            note(asked);
            if (asked.request == nullptr)
                continue;
            const QByteArray reply = asked.request->var.station == 2
                                         ? QByteArray()
                                         : replyTo(*asked.request, [](std::int32_t) { return 1; });
            note(lists.answer(reply, reply.size()));
        }
        EXPECT_TRUE(lists.idle());
        return ended;
    };
    using Ends = std::vector<std::pair<WorkId, WorkEnd>>;
    for (int round = 0; round < 3; ++round) {
        const WorkId first = next;
        EXPECT_EQ(write(10).outcome, WriteAdd::Added);
        EXPECT_EQ(write(20).outcome, WriteAdd::Added);
        EXPECT_EQ(write(10).outcome, WriteAdd::Added) << "not merged into the head";
        const WriteAdded merged = write(20);
        EXPECT_EQ(merged.outcome, WriteAdd::Merged);
        EXPECT_EQ(merged.superseded, std::optional<WorkId>(first + 1));
        EXPECT_EQ(
            drain(),
            (Ends{{first, WorkEnd::Done}, {first + 3, WorkEnd::Done}, {first + 2, WorkEnd::Done}}));

        // A give-up of station 2 purges its waiting entries, whose places then go to others.
        const WorkId silent = next;
        write(30, 2);
        write(31, 1);
        write(32, 2);
        write(33, 2);
        EXPECT_EQ(write(32, 2).superseded, std::optional<WorkId>(silent + 2));
        EXPECT_EQ(drain(), (Ends{{silent, WorkEnd::GivenUp},
                                 {silent + 4, WorkEnd::Purged},
                                 {silent + 3, WorkEnd::Purged},
                                 {silent + 1, WorkEnd::Done}}));
    }
}
