// SPDX-License-Identifier: MIT
// Whole exchanges of every data type in both wire variants through the loaded library: the
// values a read's reply carries land in the image as GetRegisterData shows them, a write
// goes out as the controller's frame and keeps its value in the image, and a reply whose
// reported length does not fit its bytes is refused.

#include <climits>
#include <string>
#include <vector>

#include "common/hex_bytes.h"
#include "exchange_fixture.h"

namespace {
constexpr std::int32_t kDelimited = 0;
constexpr std::int32_t kLengthPrefixed = 1;

bool isBitType(std::int32_t dataType)
{
    return dataType <= 2;
}

// Whether the frame has the shape of its wire variant: 0xDA ... 0xDB, or a leading byte
// that counts the whole frame.
bool isFrameOf(std::int32_t framing, const QByteArray &frame)
{
    if (frame.isEmpty())
        return false;
    const auto first = static_cast<unsigned char>(frame.at(0));
    if (framing == kDelimited)
        return first == 0xDA && static_cast<unsigned char>(frame.at(frame.size() - 1)) == 0xDB;
    return first == frame.size();
}

// A value in the host's write form: one byte for bit types, four bytes least significant
// first for word types.
QByteArray writeForm(std::int32_t dataType, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    QByteArray form;
    for (int b = 0; b < (isBitType(dataType) ? 1 : 4); ++b)
        form.append(static_cast<char>(bits >> (8 * b) & 0xFF));
    return form;
}

class DataTypeExchange : public ExchangeTest {
protected:
    void useFraming(std::int32_t framing) { settings.info.framing = framing; }

    // Elements address .. address + count - 1 of the image, as GetRegisterData shows them.
    std::vector<std::int32_t> image(std::int32_t dataType, std::int32_t address,
                                    std::int32_t count = 1)
    {
        QByteArray form;
        EXPECT_EQ(
            driver.GetRegisterData(QString(), dataType, QString::number(address), 0, form, count),
            1);
        std::vector<std::int32_t> values;
        const int width = isBitType(dataType) ? 1 : 4;
        for (int at = 0; at + width <= form.size(); at += width) {
            std::uint32_t value = 0;
            for (int b = width - 1; b >= 0; --b)
                value = value << 8 | static_cast<unsigned char>(form.at(at + b));
            values.push_back(static_cast<std::int32_t>(value));
        }
        return values;
    }

    // One exchange answered by an acknowledgement of the expected length, every byte `fill`.
    Exchange exchangeWithAck(char fill)
    {
        const RequestFrame *request = driver.ComCommunication();
        if (request == nullptr)
            return Exchange{};
        return exchange(QByteArray(request->expectedReplyLength, fill));
    }

    // Replies to every read with `value`.
    void answerWith(std::int32_t value)
    {
        valueAt = [value](std::int32_t) { return value; };
    }

    // Replies to reads of address + i with values[i].
    void answerWith(std::int32_t address, std::vector<std::int32_t> values)
    {
        valueAt = [address, values](std::int32_t at) {
            return values.at(static_cast<std::size_t>(at - address));
        };
    }
};

// A read of one element, answered with `firstReply` and then with `secondReply`; the image
// then shows `firstValue` and `secondValue`.
struct ReadCase {
    std::string name;
    std::int32_t framing;
    std::int32_t dataType;
    std::int32_t firstReply;
    std::int32_t firstValue;
    std::int32_t secondReply;
    std::int32_t secondValue;
};

std::vector<ReadCase> readCases()
{
    std::vector<ReadCase> cases;
    for (const std::int32_t framing : {kDelimited, kLengthPrefixed}) {
        const std::string variant = framing == kDelimited ? "Delimited" : "LengthPrefixed";
        for (std::int32_t type = 0; type <= 8; ++type) {
            const std::string name = variant + "Type" + std::to_string(type);
            const std::int32_t distinct = type * 10 + framing;
            if (isBitType(type))
                // The bit is the low bit of the value byte.
                cases.push_back({name, framing, type, 3, 1, 2, 0});
            else if (type <= 5)
                cases.push_back({name, framing, type, -100000 - distinct, -100000 - distinct,
                                 8388607 - distinct, 8388607 - distinct});
            else
                cases.push_back({name, framing, type, -1234567890 - distinct,
                                 -1234567890 - distinct, 0x12345678 + distinct,
                                 0x12345678 + distinct});
        }
    }
    return cases;
}

class EveryDataType : public DataTypeExchange, public ::testing::WithParamInterface<ReadCase> {};
} // namespace

TEST_P(EveryDataType, ReadRepliesLandInTheImage)
{
    const ReadCase &c = GetParam();
    constexpr std::int32_t kAddress = 1234;
    useFraming(c.framing);

    addCyclic(readVar(1, c.dataType, kAddress));
    answerWith(c.firstReply);
    const Exchange cyclic = exchange();
    ASSERT_TRUE(cyclic.sent);
    EXPECT_TRUE(isFrameOf(c.framing, cyclic.request.frame)) << hexText(cyclic.request.frame);
    EXPECT_EQ(cyclic.code(), 1);
    EXPECT_EQ(cyclic.result.hostId, 1);
    EXPECT_EQ(image(c.dataType, kAddress - 1, 3), (std::vector<std::int32_t>{0, c.firstValue, 0}));

    // A once-read goes before the cyclic read and replaces the value.
    addOnceRead(readVar(2, c.dataType, kAddress));
    answerWith(c.secondReply);
    const Exchange once = exchange();
    ASSERT_TRUE(once.sent);
    EXPECT_EQ(once.result.hostId, 2);
    EXPECT_EQ(once.code(), 1);
    EXPECT_EQ(image(c.dataType, kAddress - 1, 3), (std::vector<std::int32_t>{0, c.secondValue, 0}));
    EXPECT_EQ(calls(), (std::vector<CallbackCall>{{kCallbackTag, 2, 1002, 1}}));
}

INSTANTIATE_TEST_SUITE_P(Exchange, EveryDataType, ::testing::ValuesIn(readCases()), CaseName());

// A delimited word read asks for one element a frame; each reply fills its own element.
TEST_F(DataTypeExchange, DelimitedWordReadFillsOneElementPerFrame)
{
    useFraming(kDelimited);
    const struct {
        std::int32_t dataType;
        std::vector<std::int32_t> values;
    } reads[] = {{4, {-1, 255, -8388608}}, {7, {INT_MIN, 384, 305419896}}};
    for (const auto &read : reads) {
        SCOPED_TRACE(read.dataType);
        addCyclic(readVar(3, read.dataType, 100, 3));
        answerWith(100, read.values);
        std::vector<std::int32_t> asked;
        std::vector<std::int32_t> codes;
        for (int frame = 0; frame < 3; ++frame) {
            const Exchange done = exchange();
            ASSERT_TRUE(done.sent);
            asked.push_back(done.request.var.address);
            codes.push_back(done.code());
        }
        EXPECT_EQ(asked, (std::vector<std::int32_t>{100, 101, 102}));
        EXPECT_EQ(codes, (std::vector<std::int32_t>{1, 1, 1}));
        EXPECT_EQ(
            image(read.dataType, 99, 5),
            (std::vector<std::int32_t>{0, read.values[0], read.values[1], read.values[2], 0}));
        TagList none;
        ASSERT_EQ(driver.ReCreatReadVarList(&none), 0);
    }
}

// A length-prefixed read asks for all its elements in one frame; the one reply fills them.
TEST_F(DataTypeExchange, LengthPrefixedReadFillsEveryElementFromOneReply)
{
    useFraming(kLengthPrefixed);
    const struct {
        std::int32_t dataType;
        std::vector<std::int32_t> replies;
        std::vector<std::int32_t> values;
    } reads[] = {
        {1, {3, 2, 1}, {1, 0, 1}},
        {5, {-1, 8388607, -8388608}, {-1, 8388607, -8388608}},
        {6, {-2, INT_MAX, INT_MIN, 384}, {-2, INT_MAX, INT_MIN, 384}},
    };
    for (const auto &read : reads) {
        SCOPED_TRACE(read.dataType);
        const auto count = static_cast<std::int32_t>(read.values.size());
        addOnceRead(readVar(4, read.dataType, 200, count));
        answerWith(200, read.replies);
        const Exchange done = exchange();
        ASSERT_TRUE(done.sent);
        EXPECT_EQ(done.request.frame.size(), 22);
        EXPECT_EQ(done.code(), 1);
        std::vector<std::int32_t> expected{0};
        expected.insert(expected.end(), read.values.begin(), read.values.end());
        expected.push_back(0);
        EXPECT_EQ(image(read.dataType, 199, count + 2), expected);
        EXPECT_FALSE(exchange().sent) << "the read took more than one frame";
    }
}

namespace {
// A write through SetRegisterData, with the frame it goes out as ("" when the variant has
// no frame for the type) and the value the image then holds.
struct WriteCase {
    std::string name;
    std::int32_t framing;
    std::int32_t dataType;
    std::int32_t address;
    std::int32_t value;
    std::int32_t hostId;
    std::string frame;
};

std::vector<WriteCase> writeCases()
{
    return {
        {"DelimitedType1", kDelimited, 1, 102, 1, 11, "DA 49 00 01 24 DB"},
        {"DelimitedType2", kDelimited, 2, 10, 1, 12, "DA 4C 00 0A 30 DB"},
        {"DelimitedType5", kDelimited, 5, 200, 0x1234, 13, "DA 52 00 00 C8 00 12 34 3A DB"},
        {"DelimitedType6", kDelimited, 6, 7, 0x12345678, 14,
         "DA 7F 01 00 00 00 00 07 0A 12 34 56 78 61 DB"},
        {"DelimitedType7Negative", kDelimited, 7, 300, -2, 15,
         "DA 7F 01 00 00 00 01 2C 0B FF FF FF FE 87 DB"},
        // The delimited variant has no write of types 0 and 8: nothing is sent, and the
        // image still takes the value.
        {"DelimitedType0NotSent", kDelimited, 0, 1234, 1, 16, ""},
        {"DelimitedType8NotSent", kDelimited, 8, 9, -3, 17, ""},
        {"LengthPrefixedType0", kLengthPrefixed, 0, 1234, 1, 21,
         "17 15 01 05 01 00 00 00 00 04 D2 00 01 00 00 00 00 00 00 00 00 01 0B"},
        {"LengthPrefixedType2", kLengthPrefixed, 2, 10, 1, 24,
         "17 18 01 05 01 00 02 00 00 00 0A 00 01 00 00 00 00 00 00 00 00 01 44"},
        {"LengthPrefixedType4Negative", kLengthPrefixed, 4, 256, -2, 22,
         "1A 16 01 05 01 00 04 00 00 01 00 00 02 00 00 00 00 00 00 00 00 FE FF FF FF 39"},
        {"LengthPrefixedType8", kLengthPrefixed, 8, 4999, INT_MIN, 23,
         "1A 17 01 05 01 00 08 00 00 13 87 00 02 00 00 00 00 00 00 00 00 00 00 00 80 5C"},
    };
}

class Writes : public DataTypeExchange, public ::testing::WithParamInterface<WriteCase> {};
} // namespace

TEST_P(Writes, GoOutAsFramesAndTheAcknowledgementKeepsTheWrittenValue)
{
    const WriteCase &c = GetParam();
    useFraming(c.framing);
    settings.info.setRegisterMode = kWriteToController;
    const QByteArray form = writeForm(c.dataType, c.value);
    const std::int32_t count = isBitType(c.dataType) ? 1 : 2;
    ASSERT_EQ(driver.SetRegisterData(QStringLiteral("setpoint"), c.dataType,
                                     QString::number(c.address), 0, form, count, c.hostId, 0),
              1);

    if (c.frame.empty()) {
        EXPECT_FALSE(exchange().sent);
    } else {
        // Acknowledgement bytes that would decode as a different value of any type.
        const Exchange done = exchangeWithAck(0x5A);
        ASSERT_TRUE(done.sent);
        EXPECT_EQ(hexText(done.request.frame), c.frame);
        EXPECT_EQ(done.code(), 1);
        EXPECT_EQ(done.result.hostId, c.hostId);
        EXPECT_EQ(done.result.address, c.address);
    }
    EXPECT_EQ(writeListSize(), 0);
    EXPECT_EQ(image(c.dataType, c.address), std::vector<std::int32_t>{c.value});
}

INSTANTIATE_TEST_SUITE_P(Exchange, Writes, ::testing::ValuesIn(writeCases()), CaseName());

// Refused like any wrong-length reply: retried, and the good reply then lands.
TEST_F(DataTypeExchange, ALengthBeyondTheBytesIsRetried)
{
    settings.info.retryLimit = 1;
    addCyclic(readVar(5, 7, 41));
    answerWith(-77);
    const RequestFrame *request = driver.ComCommunication();
    ASSERT_NE(request, nullptr);
    const QByteArray cut = goodReply(*request).left(4);

    const Exchange refused = exchange(cut, request->expectedReplyLength);
    EXPECT_EQ(refused.code(), 0);
    EXPECT_EQ(image(7, 41), std::vector<std::int32_t>{0});
    const Exchange again = exchange();
    EXPECT_EQ(hexText(again.request.frame), hexText(refused.request.frame));
    EXPECT_EQ(again.code(), 1);
    EXPECT_EQ(image(7, 41), std::vector<std::int32_t>{-77});
}
