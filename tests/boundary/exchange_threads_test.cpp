// SPDX-License-Identifier: MIT
// The exchange loop on one host thread while other host threads queue writes and once-reads,
// rebuild the cyclic list and read the image, as a host's user interface does. Every value
// written or replied comes from one set; the image must never show anything else.

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "exchange_fixture.h"

namespace {

// Every value that is ever written or replied: none is 0, so an element that a failed
// reply or an acknowledgement overwrote shows. All fit a 24-bit reply.
constexpr std::array<std::int32_t, 8> kValues = {-8388608, -65536, -1, 1, 255, 384, 66051, 8388607};

bool isKnownValue(std::int32_t value)
{
    return std::find(kValues.begin(), kValues.end(), value) != kValues.end();
}

std::int32_t valueFor(int n)
{
    return kValues[static_cast<std::size_t>(n) % kValues.size()];
}

// The word types exercised, one of each group, and the addresses every thread works on.
constexpr std::array<std::int32_t, 2> kTypes = {4, 6};
constexpr std::int32_t kElements = 16;

constexpr int kExchanges = 4000;
// Calls of each host thread: at least the first number, and no more than the second, should
// the exchange loop be slow.
constexpr int kMinHostCalls = 200;
constexpr int kMaxHostCalls = 40000;

bool goOn(int n, const std::atomic<bool> &done)
{
    return n < kMinHostCalls || (n < kMaxHostCalls && !done);
}

// Results the exchange loop may see: every entry carries the settings' check code, so
// only the matched-code check runs.
bool isMatchedCodeResult(std::int32_t code)
{
    return code == 0 || code == 1 || (code >= 41 && code <= 52) || (code >= 71 && code <= 82);
}

// Reports of the host callback that break its contract.
std::atomic<int> badCallbacks{0};
std::atomic<int> onceReadsReported{0};

void JETTER_CALL checkCallback(std::int32_t tag, std::int32_t, std::int32_t, std::int32_t status)
{
    if (tag != ExchangeTest::kCallbackTag || (status != 1 && status != 2))
        ++badCallbacks;
    ++onceReadsReported;
}

// Values found in the image that were never written or replied.
class StrayValues {
public:
    void check(std::int32_t dataType, const QByteArray &form)
    {
        for (int at = 0; at + 4 <= form.size(); at += 4) {
            std::uint32_t bits = 0;
            for (int b = 3; b >= 0; --b)
                bits = bits << 8 | static_cast<unsigned char>(form.at(at + b));
            const auto value = static_cast<std::int32_t>(bits);
            if (!isKnownValue(value)) {
                std::lock_guard<std::mutex> lock(mutex_);
                found_.push_back({dataType, at / 4, value});
            }
        }
    }

    std::string report() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::string text;
        for (std::size_t i = 0; i < found_.size() && i < 10; ++i)
            text += "type " + std::to_string(found_[i].dataType) + " element " +
                    std::to_string(found_[i].address) + ": " + std::to_string(found_[i].value) +
                    "\n";
        return text;
    }

private:
    struct Stray {
        std::int32_t dataType;
        std::int32_t address;
        std::int32_t value;
    };
    mutable std::mutex mutex_;
    std::vector<Stray> found_;
};

class ExchangeThreads : public ExchangeTest, public ::testing::WithParamInterface<std::int32_t> {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        badCallbacks = 0;
        onceReadsReported = 0;
        settings.info.framing = GetParam();
        settings.info.retryLimit = 1;
        driver.RegistCallBackFuncIntf(&checkCallback, 0);
        fillImage();
        settings.info.setRegisterMode = kWriteToController;
    }

    // Starts every element off with a known value, in image-only mode.
    void fillImage()
    {
        settings.info.setRegisterMode = kImageOnly;
        for (const std::int32_t type : kTypes)
            for (std::int32_t address = 0; address < kElements; ++address)
                ASSERT_EQ(setWord(type, address, valueFor(address)), 1);
    }

    std::int32_t setWord(std::int32_t dataType, std::int32_t address, std::int32_t value)
    {
        const VarInfo form = writeVar(0, dataType, address, value);
        return driver.SetRegisterData(QStringLiteral("setpoint"), dataType,
                                      QString::number(address), kStation, form.data, form.count,
                                      address % 12, 0);
    }

    void checkImage()
    {
        for (const std::int32_t type : kTypes) {
            QByteArray form;
            if (driver.GetRegisterData(QString(), type, QStringLiteral("0"), 0, form, kElements) !=
                1)
                ++failedImageReads;
            strays.check(type, form);
        }
    }

    // One exchange of the loop. Two failures in a row out of every 11 exchanges give a
    // variable up; the others are answered well, writes with acknowledgement bytes that are
    // no known value.
    void exchangeOnce(int n)
    {
        const RequestFrame *request = driver.ComCommunication();
        if (request == nullptr) {
            std::this_thread::yield();
            return;
        }
        QByteArray reply;
        std::int32_t length = 0;
        if (n % 11 == 1) {
            length = 0;
        } else if (n % 11 == 2) {
            reply = QByteArray(request->expectedReplyLength + 1, '\xEE');
            length = static_cast<std::int32_t>(reply.size());
        } else if (request->replyKind == 0) {
            reply = QByteArray(request->expectedReplyLength, '\xEE');
            length = static_cast<std::int32_t>(reply.size());
        } else {
            reply = replyTo(*request, [n](std::int32_t address) { return valueFor(n + address); });
            length = static_cast<std::int32_t>(reply.size());
        }
        const VarInfo *result = driver.DataCom(reply, length);
        if (result == nullptr || !isMatchedCodeResult(result->spare))
            ++badResults;
    }

    // Host threads that queue writes, once-reads and cyclic rebuilds, and read the image,
    // while the exchange loop runs.
    void queueWrites(const std::atomic<bool> &done)
    {
        for (int n = 0; goOn(n, done); ++n) {
            const std::int32_t type = kTypes[static_cast<std::size_t>(n) % kTypes.size()];
            const std::int32_t address = n % kElements;
            if (n % 2 == 0) {
                setWord(type, address, valueFor(n));
            } else {
                VarInfo write = writeVar(n % 12, type, address, valueFor(n));
                driver.AddListWriteVar(&write, 0);
            }
        }
    }

    void queueReads(const std::atomic<bool> &done)
    {
        std::array<TagRecord, 3> tags = {hostTag(4, "0", 3), hostTag(6, "5", 2),
                                         hostTag(6, "13", 3)};
        TagList tagList;
        for (TagRecord &tag : tags)
            tagList.append(&tag);
        for (int n = 0; goOn(n, done); ++n) {
            if (n % 16 == 0) {
                driver.ReCreatReadVarList(&tagList);
                continue;
            }
            const std::int32_t type = kTypes[static_cast<std::size_t>(n) % kTypes.size()];
            VarInfo read = readVar(n % 12, type, n % (kElements - 2), 1 + n % 3);
            driver.AddListOnceReadVar(&read, 0);
        }
    }

    void readImage(const std::atomic<bool> &done)
    {
        for (int n = 0; goOn(n, done); ++n)
            checkImage();
    }

    // Answers everything still pending once the cyclic list is empty; false if the lists
    // do not drain. Two calls in a row that send nothing mean nothing is left: the first
    // may only have reset the streaks.
    bool drain()
    {
        TagList none;
        driver.ReCreatReadVarList(&none);
        int idle = 0;
        for (int n = 0; n < 20000 && idle < 2; ++n)
            idle = exchange().sent ? 0 : idle + 1;
        return idle == 2;
    }

    StrayValues strays;
    std::atomic<int> badResults{0};
    std::atomic<int> failedImageReads{0};
};
} // namespace

TEST_P(ExchangeThreads, TheImageHoldsOnlyValuesWrittenOrReplied)
{
    std::atomic<bool> done{false};
    std::vector<std::thread> hosts;
    hosts.emplace_back([&] { queueWrites(done); });
    hosts.emplace_back([&] { queueReads(done); });
    hosts.emplace_back([&] { readImage(done); });
    for (int n = 0; n < kExchanges; ++n)
        exchangeOnce(n);
    done = true;
    for (std::thread &host : hosts)
        host.join();

    valueAt = [](std::int32_t address) { return valueFor(address); };
    ASSERT_TRUE(drain()) << "pending work never drained";
    EXPECT_EQ(writeListSize(), 0);
    EXPECT_EQ(cyclicListSize(), 0);
    checkImage();
    EXPECT_EQ(strays.report(), "");
    EXPECT_EQ(failedImageReads, 0);
    EXPECT_EQ(badResults, 0);
    EXPECT_EQ(badCallbacks, 0);
    EXPECT_GT(onceReadsReported, 0);
}

INSTANTIATE_TEST_SUITE_P(Exchange, ExchangeThreads, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<std::int32_t> &variant) {
                             return variant.param == 0 ? "Delimited" : "LengthPrefixed";
                         });
