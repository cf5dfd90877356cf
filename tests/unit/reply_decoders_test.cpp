// SPDX-License-Identifier: MIT
// Reply decoding: the value bytes of each type group, where they lie in the reply, how many
// elements a reply holds, and that nothing outside the reply or the image is touched.

#include <climits>
#include <cstring>
#include <optional>
#include <sstream>

#include "encoder_fixture.h"
#include "image/reply_decoders.h"

namespace {
// Image contents that no decoder produces, so that any stray store shows.
constexpr std::uint8_t kBitFill = 0xEE;
constexpr std::int32_t kWordFill = 0x5A5A5A5A;

// Where the value lies in the reply, and how many value bytes the request announced.
struct Shape {
    std::int32_t valueOffset;
    std::int32_t replyKind;
};
// As the delimited encoders queue them.
constexpr Shape kBit{2, 1};
constexpr Shape kShortWord{2, 3};
constexpr Shape kLongWord{3, 4};
constexpr Shape kWriteAck{0, 0};

constexpr int kAll = -1; // the host reports every byte of the reply

// Replies used by several cases: a delimited long word reply of 12 34 56 78, and a
// length-prefixed one of three long words, 384, -1 and 305419896.
constexpr const char *kLongWordReply = "AA BB CC 12 34 56 78 DD EE";
constexpr const char *kThreeLongWords = "00 00 00 01 80 FF FF FF FF 12 34 56 78 00 00 00";

typedef std::optional<std::int32_t> Stored;
const Stored kNone;

// A reply of one element: the value stored at `address`, or nothing.
struct SingleCase {
    const char *name;
    std::int32_t dataType;
    std::int32_t address;
    Shape shape;
    const char *reply;
    int length; // bytes the host says arrived, or kAll
    Stored value;
};

std::vector<SingleCase> valueCases()
{
    return {
        // Bit types keep the low bit of the value byte; the bytes around it have the other.
        {"BitOddByteIsOn", 0, 10, kBit, "00 00 03 00", kAll, 1},
        {"BitEvenByteIsOff", 1, 10, kBit, "01 01 02 01", kAll, 0},
        {"BitHighByteKeepsTheLowBit", 2, 10, kBit, "00 00 FF 00", kAll, 1},
        // Types 3 to 5: three bytes, most significant first, 24-bit two's complement.
        {"ShortWord010203", 3, 20, kShortWord, "AA BB 01 02 03 CC DD", kAll, 66051},
        {"ShortWordLowByteIsUnsigned", 4, 20, kShortWord, "AA BB 00 00 FF CC DD", kAll, 255},
        {"ShortWordMiddleByteWeighs256", 5, 20, kShortWord, "AA BB 00 01 80 CC DD", kAll, 384},
        {"ShortWordAllOnesIsMinusOne", 3, 20, kShortWord, "AA BB FF FF FF CC DD", kAll, -1},
        {"ShortWordLowest", 4, 20, kShortWord, "AA BB 80 00 00 CC DD", kAll, -8388608},
        {"ShortWordHighest", 5, 20, kShortWord, "AA BB 7F FF FF CC DD", kAll, 8388607},
        // Types 6 to 8: four bytes, most significant first, 32-bit two's complement.
        {"LongWord384", 6, 30, kLongWord, "AA BB CC 00 00 01 80 DD EE", kAll, 384},
        {"LongWordAllOnesIsMinusOne", 7, 30, kLongWord, "AA BB CC FF FF FF FF DD EE", kAll, -1},
        {"LongWord12345678", 8, 30, kLongWord, kLongWordReply, kAll, 305419896},
        {"LongWordLowest", 6, 30, kLongWord, "AA BB CC 80 00 00 00 DD EE", kAll, INT_MIN},
        // The value lies wherever the request says.
        {"OffsetZero", 7, 30, {0, 4}, "12 34 56 78 FF", kAll, 305419896},
        {"OffsetFour", 4, 20, {4, 3}, "FF FF FF FF 00 01 80", kAll, 384},
    };
}

std::vector<SingleCase> noValueCases()
{
    return {
        // Write acknowledgements carry no value, whatever their bytes.
        {"DelimitedWordWriteAck", 6, 30, kWriteAck, "12 34 56 78", kAll, kNone},
        {"DelimitedShortWordWriteAck", 3, 30, kWriteAck, "12 34 56 78", kAll, kNone},
        {"DelimitedBitWriteAck", 1, 30, kWriteAck, "01 01 01 01", kAll, kNone},
        {"LengthPrefixedWriteAck", 2, 30, kWriteAck, "01", kAll, kNone},
        // Types of no group.
        {"Type9", 9, 0, kLongWord, kLongWordReply, kAll, kNone},
        {"NegativeType", -1, 0, kLongWord, kLongWordReply, kAll, kNone},
    };
}

std::vector<SingleCase> imageBoundsCases()
{
    return {
        // Addresses at and past the edges of the image; a store past them would reach the
        // next array.
        {"BitAddressNegative", 1, -1, kBit, "00 00 01 00", kAll, kNone},
        {"BitAddressPastTheEnd", 0, 2500, kBit, "00 00 01 00", kAll, kNone},
        {"LastBitTypePastTheEnd", 2, 2500, kBit, "00 00 01 00", kAll, kNone},
        {"WordAddressNegative", 4, -1, kShortWord, "AA BB 01 02 03 CC DD", kAll, kNone},
        {"WordAddressPastTheEnd", 3, 5000, kShortWord, "AA BB 01 02 03 CC DD", kAll, kNone},
        {"LastWordTypePastTheEnd", 8, 5000, kLongWord, kLongWordReply, kAll, kNone},
        {"HugeAddress", 6, INT_MAX, kLongWord, kLongWordReply, kAll, kNone},
        {"LowestAddress", 0, INT_MIN, kBit, "00 00 01 00", kAll, kNone},
        {"LastBitElement", 2, 2499, kBit, "00 00 01 00", kAll, 1},
        {"LastWordElement", 8, 4999, kLongWord, kLongWordReply, kAll, 305419896},
    };
}

std::vector<SingleCase> replyBoundsCases()
{
    return {
        // A reply that does not hold every value byte.
        {"LongWordMissingItsLastByte", 6, 30, kLongWord, "AA BB CC 12 34 56", kAll, kNone},
        {"ShortWordMissingItsLastByte", 4, 20, kShortWord, "AA BB 01 02", kAll, kNone},
        {"BitReplyEndingBeforeTheValue", 0, 10, kBit, "00 00", kAll, kNone},
        {"EmptyReply", 6, 30, kLongWord, "", kAll, kNone},
        {"NegativeOffset", 6, 30, {-1, 4}, "12 34 56 78 9A", kAll, kNone},
        // The host's length, not the array's size, says how much of the reply arrived.
        {"LengthShortOfTheValue", 6, 30, kLongWord, kLongWordReply, 6, kNone},
        {"LengthJustHoldingTheValue", 6, 30, kLongWord, kLongWordReply, 7, 305419896},
        {"BitLengthShortOfTheValue", 0, 10, kBit, "00 00 01 00", 2, kNone},
        {"BitLengthJustHoldingTheValue", 0, 10, kBit, "00 00 01 00", 3, 1},
        {"LengthZero", 4, 20, kShortWord, "AA BB 01 02 03 CC DD", 0, kNone},
    };
}

// A length-prefixed read reply of `count` elements, values from offset 1 in slots of 2
// (bit types) or 4 bytes (word types); element j is stored at address + j, or not.
struct ElementsCase {
    const char *name;
    std::int32_t dataType;
    std::int32_t address;
    std::int32_t count;
    const char *reply;
    int length; // bytes the host says arrived, or kAll
    std::vector<Stored> values;
};

std::vector<ElementsCase> elementsCases()
{
    return {
        {"LongWordsInSlotsOfFour", 6, 100, 3, kThreeLongWords, kAll, {384, -1, 305419896}},
        // The fourth byte of a short word's slot is not part of its value.
        {"ShortWordSlots", 3, 100, 2, "00 01 02 03 99 FF FF FF 99 00 00 00", kAll, {66051, -1}},
        {"BitsInSlotsOfTwo", 1, 100, 3, "00 01 FE 00 FF 03 00 00 00 00", kAll, {1, 0, 1}},
        {"OneElement", 7, 100, 1, "00 80 00 00 00 00 00 00", kAll, {INT_MIN}},
        {"CountZeroStoresNothing", 6, 100, 0, "00 00 00 00", kAll, {}},
        // Only the elements the reply wholly holds ...
        {"LengthCutsTheThirdElement", 6, 100, 3, kThreeLongWords, 12, {384, -1, kNone}},
        {"LengthJustHoldingTheThirdElement", 6, 100, 3, kThreeLongWords, 13, {384, -1, 305419896}},
        {"ReplyEndsInTheSecond", 7, 100, 3, "00 00 00 01 80 FF FF", kAll, {384, kNone, kNone}},
        // ... and lie inside the image.
        {"WordsRunningPastTheEnd", 6, 4998, 3, kThreeLongWords, kAll, {384, -1, kNone}},
        {"WordsStartingBeforeTheImage", 6, -1, 3, kThreeLongWords, kAll, {kNone, -1, 305419896}},
        {"BitsRunningPastTheEnd", 2, 2498, 3, "00 01 00 01 00 01 00 00 00 00", kAll, {1, 1, kNone}},
        {"PastTheLargestAddress", 8, INT_MAX - 1, 3, kThreeLongWords, kAll, {kNone, kNone, kNone}},
    };
}

bool isBitType(std::int32_t dataType)
{
    return dataType >= 0 && dataType < Jetter::kBitTypeCount;
}

// A copy of the whole image, compared element by element.
struct ImageCopy {
    std::uint8_t bits[Jetter::kBitTypeCount][Jetter::kBitElements];
    std::int32_t words[Jetter::kWordTypeCount][Jetter::kWordElements];

    void store(std::int32_t dataType, std::int32_t address, std::int32_t value)
    {
        if (isBitType(dataType))
            bits[dataType][address] = static_cast<std::uint8_t>(value);
        else
            words[dataType - Jetter::kBitTypeCount][address] = value;
    }
};

// Decodes into an image of fill values, which must then differ from it exactly by the
// stores a case expects.
class ReplyDecoding : public DriverObjectTest {
protected:
    ReplyDecoding()
    {
        std::memset(driver->bitImage, kBitFill, sizeof driver->bitImage);
        for (auto &image : driver->wordImage)
            for (std::int32_t &word : image)
                word = kWordFill;
    }

    void decode(std::int32_t dataType, std::int32_t address, Shape shape, const char *hex,
                int length)
    {
        RequestFrame request;
        request.var = sampleVar(dataType, address);
        request.valueOffset = shape.valueOffset;
        request.replyKind = shape.replyKind;
        const QByteArray reply = hexBytes(hex);
        DecodeReply(*driver, request, reply, length == kAll ? reply.size() : length);
    }

    ImageCopy image() const
    {
        ImageCopy copy;
        std::memcpy(copy.bits, driver->bitImage, sizeof copy.bits);
        std::memcpy(copy.words, driver->wordImage, sizeof copy.words);
        return copy;
    }

    // The elements that differ between the two images, as "type:address=value", the first
    // few of them.
    static std::string differences(const ImageCopy &actual, const ImageCopy &expected)
    {
        std::ostringstream out;
        int shown = 0;
        const auto note = [&](int dataType, int address, std::int32_t value) {
            if (shown++ < 10)
                out << dataType << ':' << address << '=' << value << ' ';
        };
        for (int t = 0; t < Jetter::kBitTypeCount; ++t)
            for (int a = 0; a < Jetter::kBitElements; ++a)
                if (actual.bits[t][a] != expected.bits[t][a])
                    note(t, a, actual.bits[t][a]);
        for (int t = 0; t < Jetter::kWordTypeCount; ++t)
            for (int a = 0; a < Jetter::kWordElements; ++a)
                if (actual.words[t][a] != expected.words[t][a])
                    note(t + Jetter::kBitTypeCount, a, actual.words[t][a]);
        return out.str();
    }
};

class SingleElementReply : public ReplyDecoding,
                           public ::testing::WithParamInterface<SingleCase> {};
class SeveralElementReply : public ReplyDecoding,
                            public ::testing::WithParamInterface<ElementsCase> {};
} // namespace

TEST_P(SingleElementReply, StoresExactlyTheValueTheReplyHolds)
{
    const SingleCase &c = GetParam();
    ImageCopy expected = image();
    if (c.value)
        expected.store(c.dataType, c.address, *c.value);
    decode(c.dataType, c.address, c.shape, c.reply, c.length);
    EXPECT_EQ(differences(image(), expected), "");
}

INSTANTIATE_TEST_SUITE_P(Values, SingleElementReply, ::testing::ValuesIn(valueCases()), CaseName());
INSTANTIATE_TEST_SUITE_P(NoValue, SingleElementReply, ::testing::ValuesIn(noValueCases()),
                         CaseName());
INSTANTIATE_TEST_SUITE_P(ImageBounds, SingleElementReply, ::testing::ValuesIn(imageBoundsCases()),
                         CaseName());
INSTANTIATE_TEST_SUITE_P(ReplyBounds, SingleElementReply, ::testing::ValuesIn(replyBoundsCases()),
                         CaseName());

TEST_P(SeveralElementReply, StoresTheElementsTheReplyWhollyHolds)
{
    const ElementsCase &c = GetParam();
    ImageCopy expected = image();
    for (std::size_t j = 0; j < c.values.size(); ++j)
        if (c.values[j])
            expected.store(c.dataType, c.address + static_cast<std::int32_t>(j), *c.values[j]);
    const Shape lengthPrefixed{1, c.count * (isBitType(c.dataType) ? 2 : 4)};
    decode(c.dataType, c.address, lengthPrefixed, c.reply, c.length);
    EXPECT_EQ(differences(image(), expected), "");
}

INSTANTIATE_TEST_SUITE_P(LengthPrefixed, SeveralElementReply, ::testing::ValuesIn(elementsCases()),
                         CaseName());
