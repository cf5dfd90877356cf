// SPDX-License-Identifier: MIT
// The register exports as a host sees them: the byte forms, the host's output array, the
// two write modes, and addresses or counts that reach past the image.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "loaded_driver.h"

namespace {

// Values in the word form, least significant byte first.
QByteArray words(std::initializer_list<std::int32_t> values)
{
    QByteArray out;
    for (std::int32_t value : values) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8)
            out.append(static_cast<char>(bits >> shift & 0xFFu));
    }
    return out;
}

QByteArray repeated(int size, int byte)
{
    return QByteArray(size, static_cast<char>(byte));
}

bool isWordType(std::int32_t dataType)
{
    return dataType >= 3;
}

// The number of elements a byte form holds.
std::int32_t elementsIn(std::int32_t dataType, const QByteArray &form)
{
    return isWordType(dataType) ? form.size() / 4 : form.size();
}

// The write count that covers a whole byte form: word writes count 16-bit halves.
std::int32_t writeCountFor(std::int32_t dataType, const QByteArray &form)
{
    return isWordType(dataType) ? form.size() / 2 : form.size();
}

// What the image holds at one place after a call.
struct Probe {
    std::int32_t dataType;
    std::int32_t address;
    QByteArray form;
};
} // namespace

class RegisterExportsTest : public DriverTest {
protected:
    void useMode(std::int32_t mode)
    {
        settings.info.setRegisterMode = mode;
        useSettings();
    }

    std::int32_t set(std::int32_t dataType, const char *address, const QByteArray &data,
                     std::int32_t count)
    {
        return driver.SetRegisterData(QStringLiteral("host value"), dataType,
                                      QString::fromLatin1(address), 4, data, count, 70, 71);
    }

    // Writes a whole byte form in the current mode.
    std::int32_t setForm(std::int32_t dataType, std::int32_t address, const QByteArray &form)
    {
        const QByteArray text = QByteArray::number(address);
        return set(dataType, text.constData(), form, writeCountFor(dataType, form));
    }

    // `count` elements from `address`; a refused read fails the test.
    QByteArray get(std::int32_t dataType, std::int32_t address, std::int32_t count)
    {
        QByteArray output;
        EXPECT_EQ(
            driver.GetRegisterData(QString(), dataType, QString::number(address), 0, output, count),
            1)
            << "type " << dataType << " address " << address << " count " << count;
        return output;
    }

    void expectImage(const Probe &probe)
    {
        EXPECT_EQ(get(probe.dataType, probe.address, elementsIn(probe.dataType, probe.form)),
                  probe.form)
            << "type " << probe.dataType << " at " << probe.address;
    }

    // AddListWriteVar refuses a null record and answers with the unchanged size.
    std::int32_t writeListSize() { return driver.AddListWriteVar(nullptr, 0); }
};

TEST_F(RegisterExportsTest, EveryTypeKeepsItsOwnValuesInItsByteForm)
{
    const std::vector<Probe> values = {
        {0, 100, bytes({1, 0, 0})},
        {1, 100, bytes({0, 1, 0})},
        {2, 100, bytes({0, 0, 1})},
        {3, 100, bytes({0xFE, 0xFF, 0xFF, 0xFF})}, // -2
        {4, 100, bytes({0x01, 0x02, 0x00, 0x00})}, // 513
        {5, 100, bytes({0x00, 0x00, 0x00, 0x80})}, // INT_MIN
        {6, 100, bytes({0xFF, 0xFF, 0xFF, 0x7F})}, // INT_MAX
        {7, 100, bytes({0x78, 0x56, 0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF})},
        {8, 100, bytes({0x2A, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00})},
    };
    useMode(kImageOnly);
    for (const Probe &value : values)
        EXPECT_EQ(setForm(value.dataType, value.address, value.form), 1);
    for (const Probe &value : values)
        expectImage(value);
}

namespace {
struct OutputCase {
    const char *name;
    std::int32_t dataType;
    std::int32_t count;
    QByteArray before;
    QByteArray after;
};

std::vector<OutputCase> outputCases()
{
    const QByteArray values = words({-2, 513});
    return {
        {"WordsGrowAnEmptyArray", 4, 2, QByteArray(), values},
        {"WordsGrowAShorterArray", 4, 2, repeated(3, 0xAA), values},
        {"WordsLeaveTheTailOfALongerArray", 4, 2, repeated(10, 0xAA), values + bytes({0xAA, 0xAA})},
        {"BitsGrowAnEmptyArray", 1, 3, QByteArray(), bytes({1, 0, 1})},
        {"BitsLeaveTheTailOfALongerArray", 1, 3, repeated(5, 0xAA), bytes({1, 0, 1, 0xAA, 0xAA})},
    };
}
} // namespace

class OutputArray : public RegisterExportsTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(OutputArray, IsWrittenFromTheStartAndNeverShortened)
{
    useMode(kImageOnly);
    setForm(4, 20, words({-2, 513}));
    setForm(1, 20, bytes({1, 0, 1}));

    const OutputCase &c = GetParam();
    QByteArray output = c.before;
    EXPECT_EQ(
        driver.GetRegisterData(QString(), c.dataType, QStringLiteral("20"), 0, output, c.count), 1);
    EXPECT_EQ(output, c.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputArray, ::testing::ValuesIn(outputCases()), CaseName());

TEST_F(RegisterExportsTest, EveryModeButTwoChangesOnlyTheImage)
{
    std::int32_t value = 0;
    for (std::int32_t mode : {0, 1, 3, -2, INT_MIN}) {
        settings.info.setRegisterMode = mode;
        useSettings();
        ++value;
        EXPECT_EQ(setForm(6, 10, words({value})), 1) << "mode " << mode;
        EXPECT_EQ(set(0, "10", bytes({1, 1}), 2), 1) << "mode " << mode;
        EXPECT_EQ(get(6, 10, 1), words({value})) << "mode " << mode;
        EXPECT_EQ(get(0, 10, 2), bytes({1, 1})) << "mode " << mode;
    }
    EXPECT_EQ(writeListSize(), 0) << "nothing was queued";
}

// After load no exchange has failed, so queued writes wait for the encoder to update the
// image.
TEST_F(RegisterExportsTest, WriteModeQueuesAndLeavesTheImageAlone)
{
    useMode(kWriteToController);
    EXPECT_EQ(set(3, "10", bytes({0x01, 0x02, 0x00, 0x00}), 2), 1);
    EXPECT_EQ(get(3, 10, 1), words({0}));

    EXPECT_EQ(set(0, "10", bytes({1, 1, 1}), 3), 4) << "one entry per bit";
    EXPECT_EQ(writeListSize(), 4);
    EXPECT_EQ(get(0, 10, 3), bytes({0, 0, 0}));

    EXPECT_EQ(set(1, "0", bytes({1, 0, 1}), 3), 7) << "the size after the last entry";
}

namespace {
// An image-only write over elements 30 onwards that already hold `preset`.
struct StoreCase {
    const char *name;
    std::int32_t dataType;
    QByteArray preset;
    QByteArray data;
    std::int32_t count;
    QByteArray after;
};

std::vector<StoreCase> storeCases()
{
    const QByteArray bitsOn = bytes({1, 1, 1});
    const QByteArray nines = words({9, 9});
    return {
        {"BitBytesOtherThanOneStoreZero", 0, bitsOn, bytes({1, 2, 1}), 3, bytes({1, 0, 1})},
        {"BitByteFFStoresZero", 0, bitsOn, bytes({0xFF, 0x01, 0x00}), 3, bytes({0, 1, 0})},
        {"BitDataShorterThanCountLeavesTheRest", 2, bitsOn, bytes({0}), 3, bytes({0, 1, 1})},
        {"BitCountShorterThanData", 1, bytes({0, 0, 0}), bitsOn, 2, bytes({1, 1, 0})},
        {"BitCountZero", 1, bitsOn, bytes({0, 0, 0}), 0, bitsOn},
        {"BitCountNegative", 1, bitsOn, bytes({0, 0, 0}), -1, bitsOn},
        {"OddWordCountStoresOneValue", 3, nines, words({5, 6}), 3, words({5, 9})},
        {"WordCountOneStoresNothing", 4, nines, words({5, 6}), 1, nines},
        {"WordCountShorterThanData", 5, nines, words({5, 6}), 2, words({5, 9})},
        {"WordDataShorterThanCountLeavesTheRest", 7, nines, words({5}), 4, words({5, 9})},
        {"PartialWordIsNotStored", 8, nines, words({5}) + bytes({6, 0}), 4, words({5, 9})},
        {"WordCountNegative", 6, nines, words({5, 6}), -4, nines},
    };
}
} // namespace

class ImageOnlyStore : public RegisterExportsTest,
                       public ::testing::WithParamInterface<StoreCase> {};

TEST_P(ImageOnlyStore, ChangesExactlyTheElementsGiven)
{
    const StoreCase &c = GetParam();
    useMode(kImageOnly);
    setForm(c.dataType, 30, c.preset);
    EXPECT_EQ(set(c.dataType, "30", c.data, c.count), 1);
    expectImage({c.dataType, 30, c.after});
    EXPECT_EQ(writeListSize(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImageOnlyStore, ::testing::ValuesIn(storeCases()), CaseName());

// A typo in an address text must not read or write element 0 and report success.
TEST_F(RegisterExportsTest, NegativeAddressOrTextThatIsNoNumberIsRefusedWithoutEffect)
{
    for (std::int32_t mode : {kImageOnly, kWriteToController}) {
        useMode(mode);
        for (const char *address : kRefusedAddressTexts) {
            EXPECT_EQ(set(3, address, words({5}), 2), 0) << '"' << address << "\" mode " << mode;
            EXPECT_EQ(set(0, address, bytes({1, 1}), 2), 0) << '"' << address << "\" mode " << mode;
        }
    }
    EXPECT_EQ(writeListSize(), 0);
    for (const char *address : kRefusedAddressTexts) {
        for (std::int32_t dataType : {0, 6}) {
            QByteArray output = bytes({0xAA});
            EXPECT_EQ(driver.GetRegisterData(QString(), dataType, QString::fromLatin1(address), 0,
                                             output, 1),
                      0)
                << '"' << address << "\" type " << dataType;
            EXPECT_EQ(output, bytes({0xAA})) << "the output is left as it was";
        }
    }
    expectImage({3, 0, words({0})});
    expectImage({3, 4999, words({0})});
    expectImage({0, 0, bytes({0, 0})});
    expectImage({0, 2498, bytes({0, 0})});
}

namespace {
struct UnknownTypeCase {
    const char *name;
    std::int32_t dataType;
};

const UnknownTypeCase unknownTypes[] = {
    {"MinusOne", -1},      {"Nine", 9},          {"ThreeInTheLowByte", 259},
    {"Smallest", INT_MIN}, {"Largest", INT_MAX},
};
} // namespace

class UnknownType : public RegisterExportsTest,
                    public ::testing::WithParamInterface<UnknownTypeCase> {};

TEST_P(UnknownType, ReadsAndWritesNothing)
{
    const std::int32_t dataType = GetParam().dataType;
    const QByteArray ones = repeated(16, 0x01);

    QByteArray output = repeated(3, 0x5A);
    EXPECT_EQ(driver.GetRegisterData(QString(), dataType, QStringLiteral("0"), 0, output, 4), 1);
    EXPECT_EQ(output, repeated(3, 0x5A));

    useMode(kImageOnly);
    EXPECT_EQ(set(dataType, "0", ones, 8), 1);
    useMode(kWriteToController);
    EXPECT_EQ(set(dataType, "0", ones, 8), 0);
    EXPECT_EQ(writeListSize(), 0);
    for (std::int32_t type = 0; type <= 8; ++type)
        EXPECT_EQ(get(type, 0, 4), isWordType(type) ? words({0, 0, 0, 0}) : bytes({0, 0, 0, 0}))
            << "type " << type;
}

INSTANTIATE_TEST_SUITE_P(Types, UnknownType, ::testing::ValuesIn(unknownTypes), CaseName());

namespace {
struct ReadCase {
    const char *name;
    std::int32_t dataType;
    const char *address;
    std::int32_t count;
    std::int32_t result;
};

const ReadCase readCases[] = {
    {"BitsPastTheEnd", 0, "2499", 2, 0},
    {"BitAtTheEnd", 2, "2500", 1, 0},
    {"BitCountAboveTheImage", 1, "0", 2501, 0},
    {"WordsPastTheEnd", 3, "4999", 2, 0},
    {"WordAtTheEnd", 8, "5000", 1, 0},
    {"WordCountAboveTheImage", 5, "0", 5001, 0},
    {"HugeAddress", 6, "2147483647", 1, 0},
    {"HugeAddressAndCount", 2, "2147483647", INT_MAX, 0},
    {"MaximalBitCount", 0, "0", INT_MAX, 0},
    {"MaximalWordCount", 4, "1", INT_MAX, 0},
    {"NegativeAddress", 3, "-1", 1, 0},
    {"SmallestAddress", 0, "-2147483648", 2, 0},
    {"NegativeAddressAndZeroCount", 3, "-1", 0, 0},
    {"NegativeAddressAndUnknownType", 9, "-1", 1, 0},
    {"ZeroCount", 3, "10", 0, 1},
    {"ZeroCountPastTheEnd", 7, "5000", 0, 1},
    {"ZeroCountAtHugeAddress", 1, "2147483647", 0, 1},
    {"NegativeCount", 0, "10", -1, 1},
    {"SmallestCount", 6, "4999", INT_MIN, 1},
};
} // namespace

class RefusedOrEmptyRead : public RegisterExportsTest,
                           public ::testing::WithParamInterface<ReadCase> {};

TEST_P(RefusedOrEmptyRead, LeavesTheOutputAsItWas)
{
    const ReadCase &c = GetParam();
    QByteArray output = repeated(3, 0x5A);
    EXPECT_EQ(driver.GetRegisterData(QString(), c.dataType, QString::fromLatin1(c.address), 0,
                                     output, c.count),
              c.result);
    EXPECT_EQ(output, repeated(3, 0x5A));
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedOrEmptyRead, ::testing::ValuesIn(readCases), CaseName());

TEST_F(RegisterExportsTest, ReadsReachTheLastElementOfEachImage)
{
    useMode(kImageOnly);
    setForm(2, 2499, bytes({1}));
    setForm(8, 4999, words({-2}));

    EXPECT_EQ(get(2, 2499, 1), bytes({1}));
    const QByteArray bits = get(2, 0, 2500);
    ASSERT_EQ(bits.size(), 2500);
    EXPECT_EQ(bits.right(2), bytes({0, 1}));

    EXPECT_EQ(get(8, 4999, 1), words({-2}));
    const QByteArray values = get(8, 0, 5000);
    ASSERT_EQ(values.size(), 20000);
    EXPECT_EQ(values.right(8), words({0, -2}));
}

namespace {
// An image-only write that reaches past its image, and what the image holds afterwards
// at its own end and at the start of the array behind it.
struct OutsideWriteCase {
    const char *name;
    std::int32_t dataType;
    const char *address;
    QByteArray data;
    std::int32_t count;
    std::vector<Probe> after;
};

OutsideWriteCase writePast(const char *name, std::int32_t dataType, const char *address,
                           const QByteArray &data, std::int32_t count, std::vector<Probe> after)
{
    return {name, dataType, address, data, count, std::move(after)};
}

std::vector<OutsideWriteCase> outsideWriteCases()
{
    const QByteArray bitsOn = repeated(4, 1);
    const QByteArray allOnes = words({-1, -1, -1, -1});
    return {
        writePast("BitsStraddlingTheEnd", 0, "2498", bitsOn, 4,
                  {{0, 2497, bytes({0, 1, 1})}, {1, 0, bytes({0, 0})}}),
        writePast("LastBitTypeStraddlingTheEnd", 2, "2498", bitsOn, 4,
                  {{2, 2498, bytes({1, 1})}, {3, 0, words({0})}}),
        writePast("WordsStraddlingTheEnd", 3, "4998", allOnes, 8,
                  {{3, 4997, words({0, -1, -1})}, {4, 0, words({0, 0})}}),
        writePast("LastShortWordTypeStraddlingTheEnd", 5, "4998", allOnes, 8,
                  {{5, 4998, words({-1, -1})}, {6, 0, words({0, 0})}}),
        writePast("LastWordTypeStraddlingTheEnd", 8, "4998", allOnes, 8,
                  {{8, 4998, words({-1, -1})}}),
        writePast("MoreBitsThanTheImageHolds", 0, "0", repeated(2600, 1), 2600,
                  {{0, 2499, bytes({1})}, {1, 0, repeated(100, 0)}}),
        writePast("MoreWordsThanTheImageHolds", 6, "0", repeated(20008, 0xFF), 10004,
                  {{6, 4999, words({-1})}, {7, 0, words({0, 0})}}),
        writePast("MaximalBitCount", 1, "2499", bitsOn, INT_MAX,
                  {{1, 2498, bytes({0, 1})}, {2, 0, bytes({0, 0, 0})}}),
        writePast("MaximalWordCount", 4, "4999", allOnes, INT_MAX,
                  {{4, 4998, words({0, -1})}, {5, 0, words({0, 0, 0})}}),
        writePast("HugeAddressBits", 1, "2147483647", bitsOn, 4,
                  {{1, 0, bytes({0, 0, 0, 0})}, {1, 2496, bytes({0, 0, 0, 0})}}),
        writePast("HugeAddressWords", 7, "2147483647", allOnes, 8,
                  {{7, 0, words({0, 0})}, {7, 4998, words({0, 0})}}),
        writePast("HugeAddressAndMaximalCount", 4, "2147483647", allOnes, INT_MAX,
                  {{4, 0, words({0})}, {5, 0, words({0})}}),
        writePast("BitsPastTheEnd", 2, "2500", bitsOn, 4,
                  {{2, 2496, bytes({0, 0, 0, 0})}, {3, 0, words({0})}}),
        writePast("WordsPastTheEnd", 5, "5000", allOnes, 8,
                  {{5, 4996, words({0, 0, 0, 0})}, {6, 0, words({0, 0})}}),
    };
}
} // namespace

class WriteReachingPastTheImage : public RegisterExportsTest,
                                  public ::testing::WithParamInterface<OutsideWriteCase> {};

TEST_P(WriteReachingPastTheImage, StoresOnlyTheElementsInside)
{
    const OutsideWriteCase &c = GetParam();
    useMode(kImageOnly);
    EXPECT_EQ(set(c.dataType, c.address, c.data, c.count), 1);
    for (const Probe &probe : c.after)
        expectImage(probe);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteReachingPastTheImage, ::testing::ValuesIn(outsideWriteCases()),
                         CaseName());

namespace {
// A write-mode call and the result and write list it leaves.
struct QueuedCountCase {
    const char *name;
    std::int32_t dataType;
    const char *address;
    std::int32_t count;
    std::int32_t result;
};

const QueuedCountCase queuedCountCases[] = {
    {"BitCountFillingTheImage", 2, "0", 2500, 1024}, // the list stops growing at 1024
    {"BitCountAboveTheImage", 0, "0", 2501, 0},
    {"MaximalBitCount", 1, "0", INT_MAX, 0},
    {"BitCountZero", 0, "0", 0, 0},
    {"BitCountNegative", 0, "0", -1, 0},
    {"SmallestBitCount", 0, "0", INT_MIN, 0},
    {"WordCountFillingTheImage", 3, "0", 10000, 1},
    {"WordCountAboveTheImage", 3, "0", 10001, 0},
    {"MaximalWordCount", 8, "0", INT_MAX, 0},
    {"WordCountZero", 5, "0", 0, 1}, // queued without value bytes
    {"BitAtHugeAddress", 0, "2147483647", 1, 1},
    {"WordsAtHugeAddress", 6, "2147483647", 2, 1},
};
} // namespace

class QueuedCount : public RegisterExportsTest,
                    public ::testing::WithParamInterface<QueuedCountCase> {};

TEST_P(QueuedCount, IsQueuedOnlyWhenTheImageCanHoldIt)
{
    const QueuedCountCase &c = GetParam();
    useMode(kWriteToController);
    EXPECT_EQ(set(c.dataType, c.address, repeated(8, 1), c.count), c.result);
    EXPECT_EQ(writeListSize(), c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, QueuedCount, ::testing::ValuesIn(queuedCountCases), CaseName());

TEST_F(RegisterExportsTest, WritesWithoutSettingsChangeNothing)
{
    driver.SetComInfo(nullptr);
    EXPECT_EQ(set(3, "10", words({5}), 2), 0);
    EXPECT_EQ(set(0, "10", bytes({1}), 1), 0);
    EXPECT_EQ(set(9, "10", bytes({1}), 1), 0);
    expectImage({3, 10, words({0})});
    expectImage({0, 10, bytes({0})});
    EXPECT_EQ(writeListSize(), 0);

    useMode(kImageOnly);
    EXPECT_EQ(set(3, "10", words({5}), 2), 1);
    expectImage({3, 10, words({5})});
}
