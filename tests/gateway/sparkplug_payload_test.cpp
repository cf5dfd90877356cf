// SPDX-License-Identifier: MIT
// A tag as a Sparkplug B metric: the datatype and value field of each kind of tag, the Quality
// property of each quality, and the values a command metric asks to write, decoded back
// against the tag.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "gateway/sparkplug/sparkplug_payload.h"

namespace {
using sparkplug::Metric;

// The tables vary only the type, count, format and scaling, since the name and address are fixed
// here. With the default scale 1 and offset 0 the engineering value equals the raw one, and the
// expected metrics then hold integers or bits instead of doubles.
GatewayTag sparkplugTag(int dataType, int count, std::optional<ValueFormat> format = std::nullopt,
                        double scale = 1, double offset = 0)
{
    GatewayTag tag;
    tag.tag =
        HostTag{QStringLiteral("t"), dataType, QStringLiteral("10"), 10, count, QString(), format};
    tag.scaling.scale = scale;
    tag.scaling.offset = offset;
    return tag;
}

// The read time is fixed and far from the publish times the tests pass (5 and 77), so a timestamp
// taken from the wrong source fails. Its odd 123 ms would also expose a time cut to whole seconds.
TagValue goodValue(std::vector<std::int32_t> values)
{
    TagValue value;
    value.values = std::move(values);
    value.quality = ValueQuality::Good;
    value.lastGood = WallClock::time_point(std::chrono::milliseconds(1798840000123));
    return value;
}

// Writes the bytes in stored order, high digit first, so a little-endian 7 of four bytes reads
// "07000000".
std::string hexOf(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const char byte : bytes) {
        // The cast keeps the shift on a non-negative number where char is signed: byte 0xb0 gives
        // 11, then 0, so "b0".
        text += digits[(static_cast<unsigned char>(byte) >> 4) & 0xF];
        text += digits[static_cast<unsigned char>(byte) & 0xF];
    }
    return text;
}

// What a metric's value field holds, as text: "int 4294967295", "bytes 0300...".
std::string valueText(const Metric &metric)
{
    // The value fields exclude each other, so the case alone tells which one was set. Integer
    // fields are unsigned: a raw -2 shows as 4294967294. std::to_string prints doubles with six
    // decimals, hence "2.500000" in the table.
    switch (metric.value_case()) {
    case Metric::kIntValue:
        return "int " + std::to_string(metric.int_value());
    case Metric::kLongValue:
        return "long " + std::to_string(metric.long_value());
    case Metric::kBooleanValue:
        return metric.boolean_value() ? "bool true" : "bool false";
    case Metric::kDoubleValue:
        return "double " + std::to_string(metric.double_value());
    case Metric::kBytesValue:
        return "bytes " + hexOf(metric.bytes_value());
    default:
        // With no value field set, an explicit null is told apart from a metric that was simply
        // left unfilled.
        return metric.is_null() ? "null" : "none";
    }
}

struct EncodedCase {
    // Becomes part of the test's name, so it must be unique within its table and hold no spaces or
    // punctuation.
    const char *name;
    GatewayTag tag;
    // Raw 32-bit values as the driver side holds them, before scaling or any unsigned reading.
    std::vector<std::int32_t> values;
    std::uint32_t datatype;
    const char *field;
};

class SparkplugEncoding : public ::testing::TestWithParam<EncodedCase> {};

// Each kind of tag takes its datatype, its value field, and the time of its read; a command
// metric of the same form asks for the same values again.
TEST_P(SparkplugEncoding, DatatypeValueAndTimestamp)
{
    const EncodedCase &c = GetParam();
    EXPECT_EQ(sparkplug::tagDatatype(c.tag), c.datatype);
    Metric metric;
    // The 5 is the publish time; it must not appear in the metric, because this value has a read
    // time of its own.
    sparkplug::setTagValue(metric, c.tag, goodValue(c.values), 5);
    EXPECT_EQ(valueText(metric), c.field);
    EXPECT_EQ(metric.timestamp(), 1798840000123u);
    EXPECT_FALSE(metric.has_properties()) << "a good value carries no Quality";

    // From here the encoded metric plays the command: its value field stays as it was and is now
    // read back by the stated datatype.
    metric.set_datatype(c.datatype);
    std::string problem;
    // Length-prefixed framing matters to ScaledArray: its raw -1 lies outside the 0 to 65535 that
    // a scaled type 3 tag may take when delimited.
    const auto back = sparkplug::commandValues(metric, c.tag, WireFraming::LengthPrefixed, problem);
    // Must stop the test here, since the next check dereferences the optional.
    ASSERT_TRUE(back.has_value()) << problem;
    // The raw values are widened with their sign, so an unsigned tag's 4294967295 has to come back
    // as -1, the same 32 bits.
    EXPECT_EQ(*back, std::vector<std::int64_t>(c.values.begin(), c.values.end()));
}

// Unsigned format moves a word to 64 bits so that -1 can go out as 4294967295; Hex leaves it in
// 32. Array elements are little-endian: 256 is 00010000. Scaled gives 25 x 0.5 - 10 = 2.5.
// ScaledUnsigned reads -2 as 4294967294 before halving it, giving 2147483647. ScaledArray holds
// the doubles 1.5 and -0.5. BitArray starts with its count, 10, as 0a000000; the bits 10110000
// make b0, and the remaining 01, filled up with zeros, makes 40.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SparkplugEncoding,
    ::testing::Values(
        EncodedCase{"Bit", sparkplugTag(2, 1), {1}, sparkplug::kBoolean, "bool true"},
        EncodedCase{"NegativeWord", sparkplugTag(6, 1), {-2}, sparkplug::kInt32, "int 4294967294"},
        EncodedCase{"ShortWord", sparkplugTag(3, 1), {65535}, sparkplug::kInt32, "int 65535"},
        EncodedCase{"UnsignedWord",
                    sparkplugTag(6, 1, ValueFormat::Unsigned),
                    {-1},
                    sparkplug::kInt64,
                    "long 4294967295"},
        EncodedCase{"HexWordStaysSigned",
                    sparkplugTag(6, 1, ValueFormat::Hex),
                    {-1},
                    sparkplug::kInt32,
                    "int 4294967295"},
        EncodedCase{"WordArray",
                    sparkplugTag(3, 3),
                    {7, -1, 256},
                    sparkplug::kInt32Array,
                    "bytes 07000000ffffffff00010000"},
        EncodedCase{"UnsignedArray",
                    sparkplugTag(6, 2, ValueFormat::Unsigned),
                    {1, -1},
                    sparkplug::kInt64Array,
                    "bytes 0100000000000000ffffffff00000000"},
        // Count first (4 bytes), then the bits, the first element the top bit of its byte.
        // Scaled: the engineering value, raw x scale + offset.
        EncodedCase{"Scaled",
                    sparkplugTag(6, 1, std::nullopt, 0.5, -10),
                    {25},
                    sparkplug::kDouble,
                    "double 2.500000"},
        EncodedCase{"ScaledUnsigned",
                    sparkplugTag(6, 1, ValueFormat::Unsigned, 0.5),
                    {-2},
                    sparkplug::kDouble,
                    "double 2147483647.000000"},
        EncodedCase{"ScaledArray",
                    sparkplugTag(3, 2, std::nullopt, 0.5),
                    {3, -1},
                    sparkplug::kDoubleArray,
                    "bytes 000000000000f83f000000000000e0bf"},
        EncodedCase{"BitArray",
                    sparkplugTag(2, 10),
                    {1, 0, 1, 1, 0, 0, 0, 0, 0, 1},
                    sparkplug::kBooleanArray,
                    "bytes 0a000000b040"}),
    [](const ::testing::TestParamInfo<EncodedCase> &parameter) { return parameter.param.name; });

// A value that is not good carries the Quality property hosts read (Int32, 500 or 0); one
// never read is null, with the time it is published.
TEST(SparkplugQuality, EachQualityItsCode)
{
    struct Case {
        ValueQuality quality;
        // GivenUp appears with and without a value: the code follows the quality alone, while null
        // follows from the missing value.
        bool withValue;
        std::int32_t code;
    };
    for (const Case c :
         {Case{ValueQuality::Uncertain, true, 500}, Case{ValueQuality::Stale, true, 500},
          Case{ValueQuality::GivenUp, true, 0}, Case{ValueQuality::GivenUp, false, 0},
          Case{ValueQuality::NeverRead, false, 0}}) {
        TagValue value = c.withValue ? goodValue({42}) : TagValue();
        // Set after goodValue, which marks its value Good; the other order would lose the case's
        // quality.
        value.quality = c.quality;
        Metric metric;
        sparkplug::setTagValue(metric, sparkplugTag(6, 1), value, 77);
        SCOPED_TRACE(qualityName(c.quality));
        // Must stop the test on failure, as the lines below index the first key and value.
        ASSERT_EQ(metric.properties().keys_size(), 1);
        EXPECT_EQ(metric.properties().keys(0), "Quality");
        EXPECT_EQ(metric.properties().values(0).type(), sparkplug::kInt32);
        // The property's integer field is unsigned too, so it is cast back before comparing with
        // the signed code.
        EXPECT_EQ(static_cast<std::int32_t>(metric.properties().values(0).int_value()), c.code);
        EXPECT_EQ(valueText(metric), c.withValue ? "int 42" : "null");
        // An old value keeps the time it was read, even when published later as stale; only
        // without a value does the publish time, 77, stand in.
        EXPECT_EQ(metric.timestamp(), c.withValue ? 1798840000123u : 77u);
    }
    // Asked of the function directly, because a good value's metric has no Quality property to
    // look at.
    EXPECT_EQ(sparkplug::qualityCode(ValueQuality::Good), 192);
}

struct CommandCase {
    const char *name;
    GatewayTag tag;
    std::uint32_t datatype; // 0: none given (the tag's own)
    // A function, because each case fills a different field of the metric: an integer, a double, a
    // string, bytes or the null flag.
    std::function<void(Metric &)> value;
    // Raw values as they would be written, so an unsigned tag's upper half is expected as negative
    // numbers.
    std::optional<std::vector<std::int64_t>> wanted; // none: refused
};

class SparkplugCommandValues : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SparkplugCommandValues, DecodedAgainstTheTag)
{
    const CommandCase &c = GetParam();
    Metric metric;
    // Leaving the field unset, rather than setting it to 0, is what makes the tag's own datatype
    // apply.
    if (c.datatype != 0)
        metric.set_datatype(c.datatype);
    c.value(metric);
    std::string problem;
    const auto values = sparkplug::commandValues(metric, c.tag, WireFraming::Delimited, problem);
    // Comparing the optionals covers both outcomes: a refusal equals only a refusal, and values
    // must match in number and order.
    EXPECT_EQ(values, c.wanted) << problem;
    // A refusal must give its reason, and an accepted command must leave the text empty.
    EXPECT_EQ(problem.empty(), c.wanted.has_value()) << problem;
}

// The command's datatype decides the sign: 0xFFFF is -1 as Int16 but 65535 as UInt16. For an
// unsigned tag 4294967295 still fits 32 bits and becomes -1, while 4294967296 is refused. A whole
// double suits an unscaled tag, 1.5 does not. Int16Array brings two elements for a tag of three
// and is accepted with just those two. ScaledRounded works out 12.55 / 0.1, about 125.5, and
// rounds to 126; ScaledBeyondTheWire gets -10, below the wire's 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SparkplugCommandValues,
    ::testing::Values(CommandCase{"Int16SignExtended", sparkplugTag(6, 1), 2,
                                  [](Metric &m) { m.set_int_value(0xFFFF); },
                                  std::vector<std::int64_t>{-1}},
                      CommandCase{"UInt16", sparkplugTag(3, 1), 6,
                                  [](Metric &m) { m.set_int_value(0xFFFF); },
                                  std::vector<std::int64_t>{65535}},
                      CommandCase{"UInt32InALong", sparkplugTag(6, 1), 7,
                                  [](Metric &m) { m.set_long_value(7); },
                                  std::vector<std::int64_t>{7}},
                      CommandCase{"NoDatatypeTakesTheTags", sparkplugTag(6, 1), 0,
                                  [](Metric &m) { m.set_int_value(0xFFFFFFFE); },
                                  std::vector<std::int64_t>{-2}},
                      CommandCase{"WholeDouble", sparkplugTag(6, 1), 10,
                                  [](Metric &m) { m.set_double_value(12); },
                                  std::vector<std::int64_t>{12}},
                      CommandCase{"UnsignedTagTakesItsTopBit",
                                  sparkplugTag(6, 1, ValueFormat::Unsigned), 4,
                                  [](Metric &m) { m.set_long_value(4294967295u); },
                                  std::vector<std::int64_t>{-1}},
                      CommandCase{"UnsignedTagBeyond32Bits",
                                  sparkplugTag(6, 1, ValueFormat::Unsigned), 4,
                                  [](Metric &m) { m.set_long_value(4294967296u); }, std::nullopt},
                      CommandCase{"Fraction", sparkplugTag(6, 1), 10,
                                  [](Metric &m) { m.set_double_value(1.5); }, std::nullopt},
                      CommandCase{"NotANumber", sparkplugTag(6, 1), 10,
                                  [](Metric &m) { m.set_double_value(std::nan("")); },
                                  std::nullopt},
                      CommandCase{"String", sparkplugTag(6, 1), 12,
                                  [](Metric &m) { m.set_string_value("1"); }, std::nullopt},
                      CommandCase{"Null", sparkplugTag(6, 1), 3,
                                  [](Metric &m) { m.set_is_null(true); }, std::nullopt},
                      CommandCase{
                          "Int16Array", sparkplugTag(3, 3), 23,
                          [](Metric &m) { m.set_bytes_value(std::string("\x01\x00\xff\xff", 4)); },
                          std::vector<std::int64_t>{1, -1}},
                      CommandCase{
                          "ArrayOfBrokenElements", sparkplugTag(3, 3), 24,
                          [](Metric &m) { m.set_bytes_value(std::string("\x01\x00\x00", 3)); },
                          std::nullopt},
                      CommandCase{"BooleanArrayOfWrongLength", sparkplugTag(2, 3), 32,
                                  [](Metric &m) {
                                      // The count says 9 bits, which need two bytes, but only one
                                      // follows, and the tag has just 3 elements. The length 5 is
                                      // given because the text holds zero bytes, at which a plain
                                      // C string would end.
                                      m.set_bytes_value(std::string("\x09\x00\x00\x00\x80", 5));
                                  },
                                  std::nullopt},
                      // A scaled tag takes its engineering value: raw = (value - offset) / scale,
                      // rounded, within what the wire carries (delimited type 3: 0 to 65535).
                      CommandCase{"ScaledRounded", sparkplugTag(3, 1, std::nullopt, 0.1), 10,
                                  [](Metric &m) { m.set_double_value(12.55); },
                                  std::vector<std::int64_t>{126}},
                      CommandCase{"ScaledBeyondTheWire", sparkplugTag(3, 1, std::nullopt, 0.1), 10,
                                  [](Metric &m) { m.set_double_value(-1); }, std::nullopt},
                      CommandCase{"ScaledDoubleArray", sparkplugTag(3, 2, std::nullopt, 0.5), 31,
                                  [](Metric &m) {
                                      // Two little-endian doubles, 1.5 and 2.0; divided by the
                                      // scale 0.5 they give raw 3 and 4. Without the explicit 16
                                      // the string would be empty, as its first byte is zero.
                                      m.set_bytes_value(
                                          std::string("\x00\x00\x00\x00\x00\x00\xf8\x3f"
                                                      "\x00\x00\x00\x00\x00\x00\x00\x40",
                                                      16));
                                  },
                                  std::vector<std::int64_t>{3, 4}},
                      CommandCase{"BytesOfNoArray", sparkplugTag(3, 3), 17,
                                  [](Metric &m) { m.set_bytes_value("ab"); }, std::nullopt}),
    [](const ::testing::TestParamInfo<CommandCase> &parameter) { return parameter.param.name; });
} // namespace
