// SPDX-License-Identifier: MIT
#include "gateway/sparkplug/sparkplug_payload.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "hostcore/driverapi/data_types.h"

namespace sparkplug {
namespace {

// Turns tag values into Sparkplug B metrics, and command metrics back into raw values for the tag.
// The predicates showsUnsigned and scaled steer both directions. Outward, setTagValue settles the
// timestamp, null flag and quality, setValues picks the value field and arrayBytes packs several
// elements; tagDatatype names the type of that field, so its branches and theirs have to change
// together. Inward, commandValues reads numbers through arrayElements or scalarValue, then makes
// integers of them through the tag's scaling or wholeNumber. Nothing is kept between calls; a
// refused command comes back as nullopt with its reason in problem.
bool showsUnsigned(const HostTag &tag)
{
    return !isBitType(tag.dataType) && tag.format == ValueFormat::Unsigned;
}

// A bit type counts as unscaled even with a scaling set, so it stays a boolean; an identity
// scaling leaves a word tag an integer instead of turning it into a double.
bool scaled(const GatewayTag &tag)
{
    return !isBitType(tag.tag.dataType) && !tag.scaling.identity();
}

// The number an element's 32 bits stand for: unsigned when the tag shows it so.
std::int64_t rawNumber(const HostTag &tag, std::int32_t bits)
{
    // Going through uint32 first stops sign extension: the bits of -1 become 4294967295 for an
    // unsigned tag and stay -1 for a signed one.
    return showsUnsigned(tag) ? static_cast<std::int64_t>(static_cast<std::uint32_t>(bits)) : bits;
}

std::uint64_t doubleBits(double value)
{
    std::uint64_t bits = 0;
    // Copying the bytes reads the bit pattern without breaking the aliasing rules; a cast to an
    // integer would convert the number instead.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void appendLittleEndian(std::string &bytes, std::uint64_t value, int width)
{
    // Shifting makes the byte order independent of the machine: 258 with width 4 gives 02 01 00
    // 00. A width above 8 would shift past the 64 bits.
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Does no bounds check: the caller ensures that at + width lies within bytes. The cast through
// unsigned char keeps a byte of 0x80 or more from being sign-extended over the higher ones.
std::uint64_t readLittleEndian(const std::string &bytes, std::size_t at, int width)
{
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= static_cast<std::uint64_t>(
                     static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]))
                 << (8 * i);
    return value;
}

std::string arrayBytes(const GatewayTag &gatewayTag, const std::vector<std::int32_t> &values)
{
    const HostTag &tag = gatewayTag.tag;
    std::string bytes;
    if (scaled(gatewayTag)) {
        for (const std::int32_t value : values)
            appendLittleEndian(
                bytes, doubleBits(engineeringFromRaw(rawNumber(tag, value), gatewayTag.scaling)),
                8);
    } else if (isBitType(tag.dataType)) {
        // The count goes first because the packed bits alone can't tell 9 elements from 16: both
        // fill two bytes.
        appendLittleEndian(bytes, values.size(), 4);
        // Bit i of the array is bit 7 - (i % 8) of its byte: the first element the top bit.
        for (std::size_t i = 0; i < values.size(); i += 8) {
            unsigned char packed = 0;
            // The second condition ends the last byte early, leaving its unused low bits 0: the
            // elements 1, 0, 1 pack to 0xA0.
            for (std::size_t k = 0; k < 8 && i + k < values.size(); ++k) {
                if (values[i + k] != 0)
                    packed = static_cast<unsigned char>(packed | (0x80u >> k));
            }
            bytes.push_back(static_cast<char>(packed));
        }
    } else if (showsUnsigned(tag)) {
        // The uint32 cast fills the upper four bytes with zeros, so the bits of -1 go out as FF FF
        // FF FF 00 00 00 00, which is 4294967295 as an Int64.
        for (const std::int32_t value : values)
            appendLittleEndian(bytes, static_cast<std::uint32_t>(value), 8);
    } else {
        for (const std::int32_t value : values)
            appendLittleEndian(bytes, static_cast<std::uint32_t>(value), 4);
    }
    return bytes;
}

// Needs at least one element, since the scalar branches take values.front(); setTagValue calls it
// only with a non-empty list. The scaled branch comes before the unsigned one, so a scaled
// unsigned tag goes out as a double, as tagDatatype announces it.
void setValues(Metric &metric, const GatewayTag &gatewayTag,
               const std::vector<std::int32_t> &values)
{
    const HostTag &tag = gatewayTag.tag;
    if (tag.count > 1) {
        metric.set_bytes_value(arrayBytes(gatewayTag, values));
    } else if (scaled(gatewayTag)) {
        metric.set_double_value(
            engineeringFromRaw(rawNumber(tag, values.front()), gatewayTag.scaling));
    } else if (isBitType(tag.dataType)) {
        metric.set_boolean_value(values.front() != 0);
    } else if (showsUnsigned(tag)) {
        metric.set_long_value(static_cast<std::uint32_t>(values.front()));
    } else {
        // The protobuf field is unsigned, so a negative value travels as its two's complement
        // bits: -1 as 4294967295, which the Int32 datatype tells the host to read as signed.
        metric.set_int_value(static_cast<std::uint32_t>(values.front()));
    }
}

// The elements of an array metric's bytes, as numbers of their datatype.
std::optional<std::vector<double>> arrayElements(std::uint32_t datatype, const std::string &bytes,
                                                 std::string &problem)
{
    std::vector<double> values;
    if (datatype == kBooleanArray) {
        if (bytes.size() < 4) {
            problem = "a boolean array of fewer than 4 bytes";
            return std::nullopt;
        }
        const std::uint64_t count = readLittleEndian(bytes, 0, 4);
        // The size has to match exactly, which also keeps the reads below in bounds: 10 values
        // need 4 + 2 = 6 bytes. With count held in 64 bits, count + 7 can't wrap.
        if (bytes.size() != 4 + (count + 7) / 8) {
            problem = "a boolean array of " + std::to_string(count) + " values in " +
                      std::to_string(bytes.size() - 4) + " bytes";
            return std::nullopt;
        }
        for (std::uint64_t i = 0; i < count; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[4 + i / 8]);
            values.push_back((byte >> (7 - i % 8)) & 1);
        }
        return values;
    }
    // Int8Array to Int64Array, UInt8Array to UInt64Array (22 to 29), FloatArray, DoubleArray.
    if (datatype < 22 || datatype > kDoubleArray) {
        problem = "datatype " + std::to_string(datatype) + " is not a number array";
        return std::nullopt;
    }
    // Element widths repeat as 1, 2, 4, 8 within each group of four integer types: 24 gives 1 << 2
    // = 4 bytes, 26 gives 1 << 0 = 1.
    const int width = datatype == kFloatArray    ? 4
                      : datatype == kDoubleArray ? 8
                                                 : 1 << ((datatype - 22) % 4);
    if (bytes.size() % static_cast<std::size_t>(width) != 0) {
        problem = "an array of " + std::to_string(bytes.size()) + " bytes, not whole elements";
        return std::nullopt;
    }
    for (std::size_t at = 0; at < bytes.size(); at += static_cast<std::size_t>(width)) {
        const std::uint64_t raw = readLittleEndian(bytes, at, width);
        if (datatype == kFloatArray) {
            float real = 0;
            const auto bits = static_cast<std::uint32_t>(raw);
            std::memcpy(&real, &bits, sizeof real);
            values.push_back(real);
        } else if (datatype == kDoubleArray) {
            double real = 0;
            std::memcpy(&real, &raw, sizeof real);
            values.push_back(real);
        } else if (datatype <= 25) {
            // Moves the element's sign bit up to bit 63 and back down, so that the sign is
            // extended: the two bytes FE FF read as 0xFFFE, are shifted by 48 and give -2.
            const int shift = 64 - 8 * width;
            values.push_back(static_cast<double>(static_cast<std::int64_t>(raw << shift) >> shift));
        } else {
            values.push_back(static_cast<double>(raw));
        }
    }
    return values;
}

// One scalar value of the metric, as a number of its datatype.
std::optional<double> scalarValue(const Metric &metric, std::uint32_t datatype,
                                  std::string &problem)
{
    switch (metric.value_case()) {
    case Metric::kBooleanValue:
        return metric.boolean_value() ? 1 : 0;
    case Metric::kIntValue: {
        const std::uint32_t raw = metric.int_value();
        switch (datatype) {
        case 1: // Int8
            // Just the low byte counts, so -2 is understood whether it arrives as 0xFE or extended
            // to 0xFFFFFFFE.
            return static_cast<std::int8_t>(raw & 0xFF);
        case 2: // Int16
            return static_cast<std::int16_t>(raw & 0xFFFF);
        case kInt32:
            return static_cast<std::int32_t>(raw);
        default: // the unsigned ones
            return raw;
        }
    }
    case Metric::kLongValue:
        // Datatypes 7, 8 and 13 are read as unsigned, the rest as two's complement, where all 64
        // bits set mean -1.
        return datatype == 8 || datatype == 7 || datatype == 13
                   ? static_cast<double>(metric.long_value())
                   : static_cast<double>(static_cast<std::int64_t>(metric.long_value()));
    case Metric::kFloatValue:
        return metric.float_value();
    case Metric::kDoubleValue:
        return metric.double_value();
    default:
        problem = "no number or boolean";
        return std::nullopt;
    }
}

// A number given for an unscaled tag: a whole one within 64 bits.
std::optional<std::int64_t> wholeNumber(double value, std::string &problem)
{
    // The bound of 9.0e18 lies below 2^63, so the cast that follows is defined; NaN and infinity
    // drop out at the first test.
    if (!std::isfinite(value) || std::trunc(value) != value || std::fabs(value) > 9.0e18) {
        problem = numberText(value) + " is not a whole number the tag can take";
        return std::nullopt;
    }
    return static_cast<std::int64_t>(value);
}

} // namespace

std::uint32_t tagDatatype(const GatewayTag &gatewayTag)
{
    const HostTag &tag = gatewayTag.tag;
    if (scaled(gatewayTag))
        return tag.count > 1 ? kDoubleArray : kDouble;
    if (isBitType(tag.dataType))
        return tag.count > 1 ? kBooleanArray : kBoolean;
    if (showsUnsigned(tag))
        return tag.count > 1 ? kInt64Array : kInt64;
    return tag.count > 1 ? kInt32Array : kInt32;
}

std::int32_t qualityCode(ValueQuality quality)
{
    return qualityEntry(quality).sparkplugCode;
}

std::uint64_t epochMs(WallClock::time_point at)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch());
    // A time before 1970 would wrap to a huge unsigned number; it becomes 0 instead.
    return ms.count() < 0 ? 0 : static_cast<std::uint64_t>(ms.count());
}

void setTagValue(Metric &metric, const GatewayTag &tag, const TagValue &value, std::uint64_t nowMs)
{
    // Both the time of a good read and an element are needed; otherwise the metric goes out null,
    // stamped with nowMs.
    const bool hasValue = value.lastGood && !value.values.empty();
    metric.set_timestamp(hasValue ? epochMs(*value.lastGood) : nowMs);
    if (hasValue)
        setValues(metric, tag, value.values);
    else
        metric.set_is_null(true);
    // Leaves before mutable_properties(), which would create a property set even for a good value.
    if (value.quality == ValueQuality::Good)
        return;
    Payload::PropertySet &properties = *metric.mutable_properties();
    // Keys and values are parallel lists: the entry at one place in keys belongs to the same place
    // in values, so the two are always added as a pair.
    properties.add_keys(kQualityKey);
    Payload::PropertyValue &quality = *properties.add_values();
    quality.set_type(kInt32);
    quality.set_int_value(static_cast<std::uint32_t>(qualityCode(value.quality)));
}

// Appends to the set that setTagValue may already have begun, so the two can be called in either
// order. It doesn't look for an existing key; a second call with the same one adds a second entry.
void addStringProperty(Metric &metric, const std::string &key, const std::string &text)
{
    Payload::PropertySet &properties = *metric.mutable_properties();
    properties.add_keys(key);
    Payload::PropertyValue &property = *properties.add_values();
    property.set_type(kString);
    property.set_string_value(text);
}

std::optional<std::vector<std::int64_t>> commandValues(const Metric &metric, const GatewayTag &tag,
                                                       WireFraming framing, std::string &problem)
{
    // A command without a datatype is read as the tag's own, which decides the sign of integers
    // and the element width of arrays.
    const std::uint32_t datatype = metric.has_datatype() ? metric.datatype() : tagDatatype(tag);
    if (metric.is_null()) {
        problem = "a null value";
        return std::nullopt;
    }
    std::optional<std::vector<double>> numbers;
    if (metric.value_case() == Metric::kBytesValue) {
        numbers = arrayElements(datatype, metric.bytes_value(), problem);
    } else if (const std::optional<double> one = scalarValue(metric, datatype, problem)) {
        numbers = std::vector<double>{*one};
    }
    if (!numbers)
        return std::nullopt;
    const bool isUnsigned = showsUnsigned(tag.tag);
    // This range limits the scaled tags' conversion; the unsigned one is given here because such a
    // tag uses all 32 bits for its magnitude.
    const RawRange range = isUnsigned ? RawRange{0, UINT32_MAX} : wireRange(tag.tag, framing);
    std::vector<std::int64_t> values;
    // All or nothing: the first number that doesn't fit refuses the whole command, so no partial
    // list is returned.
    for (const double number : *numbers) {
        std::int64_t raw = 0;
        if (scaled(tag)) {
            const RawConversion conversion = rawFromEngineering(number, tag.scaling, range);
            if (!conversion.ok) {
                problem = conversion.reason;
                return std::nullopt;
            }
            raw = conversion.raw;
        } else if (const std::optional<std::int64_t> whole = wholeNumber(number, problem)) {
            raw = *whole;
        } else {
            return std::nullopt;
        }
        // An unsigned tag takes 0 to 4294967295, handed on as the 32 bits the register holds.
        if (isUnsigned) {
            if (raw < 0 || raw > static_cast<std::int64_t>(UINT32_MAX)) {
                problem = std::to_string(raw) + " is outside 0 to 4294967295";
                return std::nullopt;
            }
            // 4294967295 becomes -1, the same bits that rawNumber turns back into 4294967295 when
            // the tag is published.
            raw = static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
        }
        values.push_back(raw);
    }
    return values;
}
} // namespace sparkplug
