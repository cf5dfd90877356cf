// SPDX-License-Identifier: MIT
// How a host write becomes write-list entries, and when the image takes the values at once:
// only while the last exchange failed, since then no encoder will update it.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <iterator>
#include <vector>

#include "common/test_records.h"
#include "driver_fixture.h"
#include "image/register_access.h"
#include "lists/list_operations.h"

namespace {
// Drives writeRegisters on the fixture's driver and checks its return value, the entries in
// writeVarList and the elements of bitImage and wordImage against each other. The write() helper
// fills in fixed host ids and a station, and entry() builds the record such a call should queue,
// so a test states only what varies. Settings, lastFailed and image fill values have to be in
// place before write() runs. Types 0 to 2 index bitImage directly and types 3 to 8 index wordImage
// at type - 3. The last test also reads a value back through readRegisters.
template <typename Element, std::size_t size>
std::vector<int> elements(const Element (&image)[size], std::size_t first, std::size_t count)
{
    return std::vector<int>(image + first, image + first + count);
}
} // namespace

class RegisterWriteTest : public DriverObjectTest {
protected:
    RegisterWriteTest()
    {
        // In this mode a write goes to the write list. WordForm switches to mode 0, where the
        // value lands in the image instead.
        settings.setRegisterMode = kWriteToController;
        // Differs from the 5 that write() passes, so an expected entry shows which of the two
        // stations was taken.
        settings.defaultStation = 21;
        settings.framing = 1;
        settings.checkCode = 44;
    }

    std::int32_t write(std::int32_t dataType, const QString &address, const QByteArray &data,
                       std::int32_t count)
    {
        const QString name = QStringLiteral("set point");
        // Station 5 and host ids 70 and 71 are the same for each call; entry() repeats the ids and
        // has to change together with them.
        return writeRegisters(*driver,
                              RegisterWrite{name, dataType, address, 5, data, count, 70, 71});
    }

    // The entry a write in the fixture's settings queues; the settings' default station
    // unless they keep the station of each variable.
    VarInfo entry(std::int32_t dataType, const QString &addressText, std::int32_t address,
                  std::int32_t count, const QByteArray &data, std::int32_t station = 21) const
    {
        VarInfo var;
        var.hostId = 70;
        var.hostSubId = 71;
        var.frameCode = 1;
        // Read from the settings at call time, so a test that changes framing or checkCode has to
        // do so before it builds the expected entry.
        var.framing = settings.framing;
        var.checkCode = settings.checkCode;
        var.name = QStringLiteral("set point");
        var.addressText = addressText;
        var.dataType = dataType;
        var.address = address;
        var.station = station;
        var.count = count;
        var.data = data;
        return var;
    }

    // Holds only while zero is the starting content, so tests that prefill elements compare those
    // with elements() instead. It also relies on non-zero data in the write, because a stray store
    // of zeros would go unnoticed.
    bool imageUntouched() const
    {
        const auto zero = [](auto value) { return value == 0; };
        for (const auto &bits : driver->bitImage) {
            if (!std::all_of(std::begin(bits), std::end(bits), zero))
                return false;
        }
        for (const auto &values : driver->wordImage) {
            if (!std::all_of(std::begin(values), std::end(values), zero))
                return false;
        }
        return true;
    }
};

namespace {
struct SettingsCase {
    const char *name;
    // Zero selects the default station; any other value, negative ones included, keeps the station
    // given with the write.
    std::int32_t perVariableStation;
    std::int32_t framing;
    std::int32_t checkCode;
    std::int32_t station; // the write's own is 5, the default 21
};

const SettingsCase settingsCases[] = {
    {"SharedStationDelimited", 0, 0, 3, 21},
    {"OwnStationLengthPrefixed", 1, 1, 44, 5},
    {"AnyNonZeroKeepsTheOwnStation", -1, 7, -9, 5},
};
} // namespace

class WriteEntryFields : public RegisterWriteTest,
                         public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(WriteEntryFields, ComeFromTheArgumentsAndTheSettings)
{
    // The fixture's constructor has already filled the settings, so the case's values replace them
    // before the first write.
    settings.perVariableStation = GetParam().perVariableStation;
    settings.framing = GetParam().framing;
    settings.checkCode = GetParam().checkCode;
    const QString text = QStringLiteral(" +40 "); // kept as the host wrote it
    const QByteArray data = bytes({1, 2, 3, 4});

    // The text " +40 " yields address 40 despite the spaces and the sign. The result is the size
    // of the write list after the call, hence 1 here and 2 after the bit write below.
    EXPECT_EQ(write(6, text, data, 2), 1);
    ASSERT_EQ(driver->writeVarList.size(), 1);
    expectSameVar(*driver->writeVarList.at(0), entry(6, text, 40, 2, data, GetParam().station));

    EXPECT_EQ(write(2, text, bytes({1}), 1), 2);
    ASSERT_EQ(driver->writeVarList.size(), 2);
    expectSameVar(*driver->writeVarList.at(1),
                  entry(2, text, 40, 1, bytes({1}), GetParam().station));
}

INSTANTIATE_TEST_SUITE_P(Settings, WriteEntryFields, ::testing::ValuesIn(settingsCases),
                         CaseName());

namespace {
struct ExchangeCase {
    const char *name;
    bool lastFailed;
    // Bytes 01 02 00 00 make 1 + 2 * 256 = 513. A count of 2 halves is a single value, so element
    // 13 keeps its 7.
    std::vector<int> wordsAfter; // elements 12 and 13, both 7 before
    // The bytes sent are 1, 0xFF and a missing third. The image ends up with 1 only for the byte
    // 1; 0xFF is stored as 0, although the queued entry carries it unchanged.
    std::vector<int> bitsAfter;  // elements 8 to 10, all 1 before
};

const ExchangeCase exchangeCases[] = {
    {"AfterAGoodExchangeTheImageWaits", false, {7, 7}, {1, 1, 1}},
    {"AfterAFailedExchangeTheImageTakesTheValues", true, {513, 7}, {1, 0, 0}},
};
} // namespace

class WriteAfterExchange : public RegisterWriteTest,
                           public ::testing::WithParamInterface<ExchangeCase> {
protected:
    void SetUp() override
    {
        driver->lastFailed = GetParam().lastFailed;
        // Non-zero fill in all five elements lets a stored 0 be told from an element that was left
        // alone. Type 3 words live in wordImage[0], type 1 bits in bitImage[1].
        std::fill_n(driver->wordImage[0] + 12, 2, 7);
        std::fill_n(driver->bitImage[1] + 8, 3, 1);
    }
};

TEST_P(WriteAfterExchange, WordWriteIsOneEntryForTheWholeRange)
{
    const QByteArray data = bytes({0x01, 0x02, 0x00, 0x00});
    EXPECT_EQ(write(3, QStringLiteral("12"), data, 2), 1);
    ASSERT_EQ(driver->writeVarList.size(), 1);
    expectSameVar(*driver->writeVarList.at(0), entry(3, QStringLiteral("12"), 12, 2, data));
    EXPECT_EQ(elements(driver->wordImage[0], 12, 2), GetParam().wordsAfter);
}

TEST_P(WriteAfterExchange, BitWriteIsOneEntryPerElement)
{
    const QString text = QStringLiteral("8");
    // Two bytes for three elements: each element becomes its own entry with count 1, its own
    // address and one byte, while all three keep the address text "8" that the host gave.
    EXPECT_EQ(write(1, text, bytes({1, 0xFF}), 3), 3);
    ASSERT_EQ(driver->writeVarList.size(), 3);
    expectSameVar(*driver->writeVarList.at(0), entry(1, text, 8, 1, bytes({1})));
    expectSameVar(*driver->writeVarList.at(1), entry(1, text, 9, 1, bytes({0xFF})));
    // A zero byte stands in past the end of the host's data.
    expectSameVar(*driver->writeVarList.at(2), entry(1, text, 10, 1, bytes({0})));
    EXPECT_EQ(elements(driver->bitImage[1], 8, 3), GetParam().bitsAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteAfterExchange, ::testing::ValuesIn(exchangeCases), CaseName());

namespace {
// A word write of `count` halves after a failed exchange, over elements 20 and 21 that
// hold 9 before.
struct WordDataCase {
    const char *name;
    // Governs both sizes: the entry gets 2 * count bytes and the image takes count / 2 whole
    // values. With count 3 that is 6 bytes queued and one value stored.
    std::int32_t count;
    QByteArray data;
    QByteArray queued;
    std::vector<int> imageAfter;
};

std::vector<WordDataCase> wordDataCases()
{
    const QByteArray twoValues = bytes({0x01, 0x02, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00});
    // Bytes past the end of the host's data count as zeros and do overwrite the image: with count
    // 4 and only 01 02 given, element 21 goes from 9 to 0. Zero and negative counts still queue
    // one entry, with that count and no bytes, and leave both elements at 9.
    return {
        {"TwoBytesPerHalf", 4, twoValues, twoValues, {513, 5}},
        {"ShortDataIsPaddedWithZeros",
         4,
         bytes({0x01, 0x02}),
         bytes({1, 2, 0, 0, 0, 0, 0, 0}),
         {513, 0}},
        {"NoDataIsAllZeros", 2, QByteArray(), bytes({0, 0, 0, 0}), {0, 9}},
        {"LongDataIsCut", 2, twoValues, twoValues.left(4), {513, 9}},
        {"OddCountKeepsTheOddHalfButStoresWholeValues", 3, twoValues, twoValues.left(6), {513, 9}},
        {"ZeroCountQueuesNoBytes", 0, twoValues, QByteArray(), {9, 9}},
        {"NegativeCountQueuesNoBytes", -3, twoValues, QByteArray(), {9, 9}},
    };
}
} // namespace

class WordWriteData : public RegisterWriteTest,
                      public ::testing::WithParamInterface<WordDataCase> {};

TEST_P(WordWriteData, TakesTwoBytesPerHalfFromTheHost)
{
    const WordDataCase &c = GetParam();
    driver->lastFailed = true;
    std::fill_n(driver->wordImage[4] + 20, 2, 9);

    EXPECT_EQ(write(7, QStringLiteral("20"), c.data, c.count), 1);
    ASSERT_EQ(driver->writeVarList.size(), 1);
    // The count is queued as the host gave it, even when it is odd or negative; it is not adjusted
    // to the bytes that go with it.
    EXPECT_EQ(driver->writeVarList.at(0)->count, c.count);
    EXPECT_EQ(driver->writeVarList.at(0)->data, c.queued);
    EXPECT_EQ(elements(driver->wordImage[4], 20, 2), c.imageAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, WordWriteData, ::testing::ValuesIn(wordDataCases()), CaseName());

TEST_F(RegisterWriteTest, AFullWriteListStillReportsItsSizeAndUpdatesTheImage)
{
    // Each entry has its own address, so none replaces another and the list reaches 1024. They are
    // all of type 6, so the type 3 and type 0 writes below find no waiting entry to replace.
    for (int i = 0; i < 1024; ++i) {
        VarInfo var = sampleVar(6, i);
        var.hostId = i;
        addWriteVar(*driver, var, 0);
    }
    driver->lastFailed = true;

    // The result is the list size, not a sign of acceptance: 1024 comes back although the entry
    // was dropped. The image still takes the value, 513, because the last exchange failed.
    EXPECT_EQ(write(3, QStringLiteral("12"), bytes({0x01, 0x02, 0x00, 0x00}), 2), 1024);
    EXPECT_EQ(write(0, QStringLiteral("5"), bytes({1, 1}), 2), 1024);
    EXPECT_EQ(driver->wordImage[0][12], 513);
    EXPECT_EQ(elements(driver->bitImage[0], 5, 2), (std::vector<int>{1, 1}));
    ASSERT_EQ(driver->writeVarList.size(), 1024);
    EXPECT_EQ(driver->writeVarList.last()->hostId, 1023) << "the new entries were dropped";
}

namespace {
struct RefusedCase {
    const char *name;
    std::int32_t dataType;
    const char *address;
    std::int32_t count;
};

// Limits follow the image: 2500 bits, and 5000 words of two halves each, so 2501 and 10001 are the
// first counts too large. A bit count of 0 is refused, whereas a word count of 0 is queued. At
// INT_MAX, twice the count no longer fits in 32 bits.
const RefusedCase refusedCases[] = {
    {"UnknownType", 9, "0", 2},
    {"NegativeType", -1, "0", 2},
    {"NegativeAddress", 3, "-1", 2},
    {"BitCountZero", 0, "0", 0},
    {"BitCountAboveTheImage", 0, "0", 2501},
    {"WordCountAboveTheImage", 3, "0", 10001},
    {"MaximalWordCount", 8, "0", INT_MAX},
};
} // namespace

class RefusedWrite : public RegisterWriteTest, public ::testing::WithParamInterface<RefusedCase> {};

// A refusal after a failed exchange must not slip the values into the image either.
TEST_P(RefusedWrite, QueuesNothingAndLeavesTheImage)
{
    const RefusedCase &c = GetParam();
    driver->lastFailed = true;
    // Sixteen bytes of 1 make any store visible to imageUntouched(). A refusal returns 0 instead
    // of the list size.
    EXPECT_EQ(write(c.dataType, QString::fromLatin1(c.address), QByteArray(16, 1), c.count), 0);
    EXPECT_TRUE(driver->writeVarList.isEmpty());
    EXPECT_TRUE(imageUntouched());
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedWrite, ::testing::ValuesIn(refusedCases), CaseName());

namespace {
// Writes at the largest address: the image has no element there, even for the entries
// that follow it.
struct LargestAddressCase {
    const char *name;
    std::int32_t dataType;
    std::int32_t count;
    // The list size afterwards: one entry per bit, but a single entry for the four word halves.
    std::int32_t result;
};

const LargestAddressCase largestAddressCases[] = {
    {"BitsRunningPastIt", 0, 3, 3},
    {"Words", 8, 4, 1},
};
} // namespace

class WriteAtTheLargestAddress : public RegisterWriteTest,
                                 public ::testing::WithParamInterface<LargestAddressCase> {};

TEST_P(WriteAtTheLargestAddress, IsQueuedAndStoresNothing)
{
    const LargestAddressCase &c = GetParam();
    driver->lastFailed = true;
    // The address is INT_MAX, so the second and third bit would lie at sums that overflow 32 bits.
    // A sum that wrapped round must not end up as an index into the image.
    EXPECT_EQ(write(c.dataType, QStringLiteral("2147483647"), QByteArray(16, 1), c.count),
              c.result);
    EXPECT_TRUE(imageUntouched());
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteAtTheLargestAddress, ::testing::ValuesIn(largestAddressCases),
                         CaseName());

TEST_F(RegisterWriteTest, NoSettingsMeansNoWriteInAnyMode)
{
    // Only the driver's pointer is cleared. With lastFailed set as well, both ways for a value to
    // get through, list and image, are put to the test.
    driver->comInfo = nullptr;
    driver->lastFailed = true;
    EXPECT_EQ(write(3, QStringLiteral("12"), bytes({1, 0, 0, 0}), 2), 0);
    EXPECT_EQ(write(0, QStringLiteral("12"), bytes({1}), 1), 0);
    EXPECT_TRUE(driver->writeVarList.isEmpty());
    EXPECT_TRUE(imageUntouched());
}

namespace {
// A word value and its four bytes in the host's form.
struct WordFormCase {
    const char *name;
    QByteArray form;
    std::int32_t value;
};

std::vector<WordFormCase> wordFormCases()
{
    // The first byte weighs least: 78 56 34 12 is 0x78 + 0x56 * 256 + 0x34 * 65536 + 0x12 *
    // 16777216. The top bit of the fourth byte is the sign, so FE FF FF FF is -2.
    return {
        {"MinusTwo", bytes({0xFE, 0xFF, 0xFF, 0xFF}), -2},
        {"LowBytesFirst", bytes({0x78, 0x56, 0x34, 0x12}), 0x12345678},
        {"Smallest", bytes({0x00, 0x00, 0x00, 0x80}), INT_MIN},
        {"Largest", bytes({0xFF, 0xFF, 0xFF, 0x7F}), INT_MAX},
    };
}
} // namespace

class WordForm : public RegisterWriteTest, public ::testing::WithParamInterface<WordFormCase> {};

TEST_P(WordForm, IsLeastSignificantByteFirstBothWays)
{
    settings.setRegisterMode = 0;
    // Element 4999 is the last of its array. Mode 0 stores the value directly, without the test
    // setting lastFailed.
    EXPECT_EQ(write(5, QStringLiteral("4999"), GetParam().form, 2), 1);
    EXPECT_EQ(driver->wordImage[2][4999], GetParam().value);

    driver->wordImage[5][0] = GetParam().value;
    QByteArray output;
    // Counts differ by direction: a read count of 1 yields a whole four-byte value, while the
    // write above needs 2 halves for the same value.
    EXPECT_EQ(readRegisters(*driver, 8, QStringLiteral("0"), output, 1), 1);
    EXPECT_EQ(output, GetParam().form);
}

INSTANTIATE_TEST_SUITE_P(Values, WordForm, ::testing::ValuesIn(wordFormCases()), CaseName());
