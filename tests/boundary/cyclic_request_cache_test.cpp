// SPDX-License-Identifier: MIT
// Pass after pass over the cyclic list, whatever changed between passes and whatever the host
// wrote into the requests it was handed, every pass queues what an encode of the list as it
// now stands gives: the frames, the reply shapes, a copy of the entry in each request, and
// the reply counts in the settings. A driver that keeps a pass's requests for the next one
// (to save the encode) must pass these as well.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "common/hex_bytes.h"
#include "common/test_records.h"
#include "exchange_fixture.h"

namespace {
// A tag of the host's list and the cyclic entry the rebuild makes of it.
struct CacheTag {
    std::uint8_t dataType;
    const char *address;
    std::int32_t count;
    const char *name;
};

void putBigEndian(QByteArray &frame, std::int64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        frame.append(static_cast<char>(value >> (8 * i) & 0xFF));
}

void closeWithChecksum(QByteArray &frame)
{
    int sum = 0;
    for (const char byte : frame)
        sum += static_cast<std::uint8_t>(byte);
    frame.append(static_cast<char>(sum & 0xFF));
}

// The request of element `address` of a word-type read (types 6 to 8 when delimited), as
// the wire formats lay it out.
QByteArray cacheExpectedFrame(const VarInfo &var, std::int32_t framing, std::int32_t address)
{
    QByteArray frame;
    if (framing != 0) {
        frame.append('\x16');
        for (const std::int32_t byte : {var.hostId, var.frameCode, var.checkCode, var.station})
            frame.append(static_cast<char>(byte & 0xFF));
        putBigEndian(frame, var.dataType, 2);
        putBigEndian(frame, var.address, 4);
        putBigEndian(frame, var.count, 2);
        putBigEndian(frame, var.param1, 4);
        putBigEndian(frame, var.param2, 4);
        closeWithChecksum(frame);
        return frame;
    }
    frame.append("\xDA\x7E\x01\x00", 4);
    putBigEndian(frame, address, 4);
    closeWithChecksum(frame);
    frame.append('\xDB');
    return frame;
}

class CyclicRequestCache : public ExchangeTest {
protected:
    // Rebuilds the cyclic list from `tags` with the settings as they are; returns the entries
    // the rebuild makes, in list order.
    std::vector<VarInfo> rebuild(const std::vector<CacheTag> &tags)
    {
        std::vector<TagRecord> records;
        for (const CacheTag &tag : tags)
            records.push_back(hostTag(tag.dataType, tag.address, tag.count, tag.name));
        TagList list;
        for (TagRecord &record : records)
            list.append(&record);
        EXPECT_EQ(driver.ReCreatReadVarList(&list), static_cast<std::int32_t>(tags.size()));
        std::vector<VarInfo> entries;
        for (const CacheTag &tag : tags) {
            VarInfo entry;
            entry.hostSubId = -1;
            entry.framing = settings.info.framing;
            entry.checkCode = settings.info.checkCode;
            entry.name = QString::fromLatin1(tag.name);
            entry.addressText = QString::fromLatin1(tag.address);
            entry.dataType = tag.dataType;
            entry.address = QString::fromLatin1(tag.address).toInt();
            entry.station = settings.info.defaultStation;
            entry.count = tag.count;
            entries.push_back(entry);
        }
        return entries;
    }

    // Serves one pass over `entries` (one variable each, in order), checking every request
    // against them; `meddle` may write into each request handed out before it is answered.
    void checkPass(const std::vector<VarInfo> &entries,
                   const std::function<void(RequestFrame &)> &meddle = nullptr)
    {
        const std::int32_t framing = settings.info.framing;
        for (const VarInfo &entry : entries) {
            const std::int32_t frames = framing != 0 ? 1 : entry.count;
            for (std::int32_t k = 0; k < frames; ++k) {
                SCOPED_TRACE(testing::Message() << "entry at " << entry.address << ", frame " << k);
                RequestFrame *request = driver.ComCommunication();
                ASSERT_NE(request, nullptr);
                if (k == 0) {
                    EXPECT_EQ(settings.info.expectedReplies, frames);
                    EXPECT_EQ(settings.info.receivedReplies, 0);
                }
                const std::int32_t address = entry.address + (framing != 0 ? 0 : k);
                EXPECT_EQ(hexText(request->frame),
                          hexText(cacheExpectedFrame(entry, framing, address)));
                EXPECT_EQ(request->frameLength, request->frame.size());
                EXPECT_EQ(request->expectedReplyLength, framing != 0 ? entry.count * 4 + 4 : 9);
                EXPECT_EQ(request->valueOffset, framing != 0 ? 1 : 3);
                EXPECT_EQ(request->replyKind, framing != 0 ? entry.count * 4 : 4);
                EXPECT_EQ(request->reserved1, 0);
                EXPECT_EQ(request->reserved2, 0);
                EXPECT_EQ(request->reserved3, 0);
                VarInfo expectedVar = entry;
                expectedVar.address = address;
                expectSameVar(request->var, expectedVar);
                const QByteArray reply = goodReply(*request);
                if (meddle)
                    meddle(*request);
                const VarInfo *result = driver.DataCom(reply, reply.size());
                ASSERT_NE(result, nullptr);
                EXPECT_EQ(result->spare, 1);
            }
            EXPECT_EQ(imageValue(entry.dataType, entry.address), valueAt(entry.address));
        }
    }

    // Under `framing`, the list rebuilt from `tags` and served twice, so that whatever a
    // pass keeps for the next is kept; returns the entries.
    std::vector<VarInfo> twoPassesOver(std::int32_t framing, const std::vector<CacheTag> &tags)
    {
        settings.info.framing = framing;
        useSettings();
        const std::vector<VarInfo> entries = rebuild(tags);
        checkPass(entries);
        checkPass(entries);
        return entries;
    }

    const std::vector<CacheTag> kTags{{6, "100", 3, "first"}, {7, "300", 1, "second"}};
    const std::vector<CacheTag> kOneFrameTags{{6, "100", 1, "first"}, {7, "300", 1, "second"}};
};

class CyclicRequestCacheByFraming : public CyclicRequestCache,
                                    public ::testing::WithParamInterface<std::int32_t> {};

// What the host writes into a request it was handed, its bytes, its variable or its reserved
// words, does not come back in the next pass.
TEST_P(CyclicRequestCacheByFraming, EveryPassQueuesWhatAnEncodeGivesWhateverTheHostWrote)
{
    settings.info.framing = GetParam();
    useSettings();
    const std::vector<VarInfo> entries = rebuild(kTags);
    checkPass(entries);
    checkPass(entries, [](RequestFrame &request) {
        request.reserved1 = 7;
        request.reserved3 = 9;
        request.frame[1] = 'x';
        request.var.name = QStringLiteral("host's");
        request.var.param2 = 5;
    });
    for (int pass = 0; pass < 3; ++pass)
        checkPass(entries);
}

INSTANTIATE_TEST_SUITE_P(Framing, CyclicRequestCacheByFraming, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<std::int32_t> &param) {
                             return param.param != 0 ? "lengthPrefixed" : "delimited";
                         });

// A change between two passes: what it does, and the entries the list holds after it.
struct CacheChange {
    const char *name;
    std::function<std::vector<VarInfo>(CyclicRequestCache &, std::vector<VarInfo>)> apply;
};

class CyclicRequestCacheChange : public CyclicRequestCache,
                                 public ::testing::WithParamInterface<CacheChange> {
public:
    using CyclicRequestCache::addCyclic;
    using CyclicRequestCache::rebuild;
    using CyclicRequestCache::settings;
    using CyclicRequestCache::useSettings;
};

TEST_P(CyclicRequestCacheChange, TheNextPassesAreEncodedFromTheListAsItNowStands)
{
    for (const std::int32_t framing : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "framing " << framing);
        settings.info.framing = framing;
        settings.info.checkCode = kCheckCode;
        settings.info.defaultStation = kStation;
        useSettings();
        std::vector<VarInfo> entries = rebuild(kTags);
        checkPass(entries);
        checkPass(entries);
        entries = GetParam().apply(*this, entries);
        for (int pass = 0; pass < 3; ++pass)
            checkPass(entries);
    }
}

const CacheChange kCacheChanges[] = {
    {"framingSwitched",
     [](CyclicRequestCache &test, std::vector<VarInfo> entries) {
         auto &self = static_cast<CyclicRequestCacheChange &>(test);
         self.settings.info.framing = self.settings.info.framing != 0 ? 0 : 1;
         self.useSettings();
         return entries; // the entries keep the framing of their rebuild
     }},
    {"checkCodeSwitchedAndListRebuilt",
     [](CyclicRequestCache &test, std::vector<VarInfo>) {
         auto &self = static_cast<CyclicRequestCacheChange &>(test);
         self.settings.info.checkCode = 9;
         self.useSettings();
         return self.rebuild({{6, "100", 3, "first"}, {7, "300", 1, "second"}});
     }},
    {"stationSwitchedAndListRebuilt",
     [](CyclicRequestCache &test, std::vector<VarInfo>) {
         auto &self = static_cast<CyclicRequestCacheChange &>(test);
         self.settings.info.defaultStation = 7;
         self.useSettings();
         return self.rebuild({{6, "100", 3, "first"}, {7, "300", 1, "second"}});
     }},
    {"listRebuiltWithOtherEntriesOfTheSameCount",
     [](CyclicRequestCache &test, std::vector<VarInfo>) {
         auto &self = static_cast<CyclicRequestCacheChange &>(test);
         return self.rebuild({{8, "200", 2, "third"}, {6, "100", 2, "first"}});
     }},
    {"listRebuiltWithTheSameEntries",
     [](CyclicRequestCache &test, std::vector<VarInfo>) {
         auto &self = static_cast<CyclicRequestCacheChange &>(test);
         return self.rebuild({{6, "100", 3, "first"}, {7, "300", 1, "second"}});
     }},
    {"entryAppended",
     [](CyclicRequestCache &test, std::vector<VarInfo> entries) {
         auto &self = static_cast<CyclicRequestCacheChange &>(test);
         VarInfo added = entries.front();
         added.hostId = 3;
         added.address = 400;
         added.name = QStringLiteral("added");
         EXPECT_EQ(self.addCyclic(added), 3);
         entries.push_back(added);
         return entries;
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, CyclicRequestCacheChange, ::testing::ValuesIn(kCacheChanges),
                         CaseName());

// A rebuild while a cached read of three frames is half served: the requests in flight
// keep the old entry's copy and are served to the end, then the new list is encoded.
TEST_F(CyclicRequestCache, RebuildDuringACachedReadServesItOutThenTheNewList)
{
    for (const std::int32_t framing : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "framing " << framing);
        twoPassesOver(framing, kTags);

        const Exchange first = exchange();
        ASSERT_TRUE(first.sent);
        EXPECT_EQ(first.request.var.address, 100);
        const std::vector<VarInfo> rebuilt =
            rebuild({{6, "500", 2, "new"}, {6, "100", 3, "first"}});
        if (framing == 0) {
            for (const std::int32_t address : {101, 102}) {
                const Exchange rest = exchange();
                ASSERT_TRUE(rest.sent);
                EXPECT_EQ(rest.request.var.address, address);
                EXPECT_EQ(rest.request.var.name, QStringLiteral("first"));
                EXPECT_EQ(rest.code(), 1);
            }
        }
        for (int pass = 0; pass < 3; ++pass)
            checkPass(rebuilt);
    }
}

// A cached read given up halfway (no reply until the retries are used up) takes its
// requests with it; the passes after it are whole again.
TEST_F(CyclicRequestCache, AReadGivenUpHalfwayLeavesThePassesAfterItWhole)
{
    const std::vector<VarInfo> entries = rebuild(kTags);
    checkPass(entries);
    checkPass(entries);
    ASSERT_TRUE(exchange().sent);
    for (int attempt = 0; attempt <= settings.info.retryLimit; ++attempt)
        ASSERT_TRUE(noReply().sent);
    // The given-up entry moved to the end; the second entry is the head now.
    const std::vector<VarInfo> rotated{entries[1], entries[0]};
    for (int pass = 0; pass < 3; ++pass)
        checkPass(rotated);
}
// One write of the host into a handed-out request of a one-frame entry, alone: each field a
// kept request is told by. The passes after it queue what an encode gives, in both framings.
struct HostWrite {
    const char *name;
    std::function<void(RequestFrame &)> write;
};

class CyclicRequestCacheHostWrite : public CyclicRequestCache,
                                    public ::testing::WithParamInterface<HostWrite> {};

TEST_P(CyclicRequestCacheHostWrite, IsNotQueuedAgainInTheNextPasses)
{
    for (const std::int32_t framing : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "framing " << framing);
        const std::vector<VarInfo> entries = twoPassesOver(framing, kOneFrameTags);
        // The write may change what this reply decodes into, so the pass it is made in is
        // not checked; the head request is written into, the other one served as it is.
        for (const bool written : {true, false}) {
            RequestFrame *request = driver.ComCommunication();
            ASSERT_NE(request, nullptr);
            const QByteArray reply = goodReply(*request);
            if (written)
                GetParam().write(*request);
            ASSERT_NE(driver.DataCom(reply, reply.size()), nullptr);
        }
        for (int pass = 0; pass < 3; ++pass)
            checkPass(entries);
    }
}

const HostWrite kHostWrites[] = {
    {"frameByte", [](RequestFrame &request) { request.frame[2] = '\x55'; }},
    {"frameReplaced", [](RequestFrame &request) { request.frame = QByteArray(3, 'z'); }},
    {"frameLength", [](RequestFrame &request) { request.frameLength = 2; }},
    {"expectedReplyLength", [](RequestFrame &request) { request.expectedReplyLength = -1; }},
    {"valueOffset", [](RequestFrame &request) { request.valueOffset = 0; }},
    {"replyKind", [](RequestFrame &request) { request.replyKind = 1; }},
    {"hostId", [](RequestFrame &request) { request.var.hostId = 4; }},
    {"spare", [](RequestFrame &request) { request.var.spare = 3; }},
    {"address", [](RequestFrame &request) { request.var.address += 1; }},
    {"station", [](RequestFrame &request) { request.var.station = 9; }},
    {"count", [](RequestFrame &request) { request.var.count = 2; }},
    {"addressText", [](RequestFrame &request) { request.var.addressText = QStringLiteral("7"); }},
    {"data", [](RequestFrame &request) { request.var.data = QByteArray(4, '\x01'); }},
    {"reserved", [](RequestFrame &request) { request.reserved2 = 1; }},
};

INSTANTIATE_TEST_SUITE_P(Fields, CyclicRequestCacheHostWrite, ::testing::ValuesIn(kHostWrites),
                         CaseName());

// A kept one-frame read given up (no reply until the retries are used up) is encoded again
// when its turn comes, and the requests of the other entry stay whole.
TEST_F(CyclicRequestCache, AKeptOneFrameReadGivenUpIsEncodedAgain)
{
    for (const std::int32_t framing : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "framing " << framing);
        const std::vector<VarInfo> entries = twoPassesOver(framing, kOneFrameTags);
        for (int attempt = 0; attempt <= settings.info.retryLimit; ++attempt)
            ASSERT_TRUE(noReply().sent);
        const std::vector<VarInfo> rotated{entries[1], entries[0]};
        for (int pass = 0; pass < 3; ++pass)
            checkPass(rotated);
    }
}
} // namespace
