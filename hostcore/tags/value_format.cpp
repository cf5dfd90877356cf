// SPDX-License-Identifier: MIT
#include "hostcore/tags/value_format.h"

#include "hostcore/driverapi/data_types.h"

namespace {
struct FormatName {
    ValueFormat format;
    const char *name;
};

// Names are matched exactly, case included: "HEX" is no format.
constexpr FormatName kFormatNames[] = {
    {ValueFormat::Decimal, "dec"},
    {ValueFormat::Unsigned, "unsigned"},
    {ValueFormat::Hex, "hex"},
    {ValueFormat::Binary, "bin"},
};

// Together these bounds take in both readings of 24 bits: from -8388608, the lowest signed value,
// to 16777215, the highest unsigned one.
constexpr std::int64_t kShortWordLowest = -(std::int64_t{1} << 23);
constexpr std::int64_t kShortWordEnd = std::int64_t{1} << 24;

// The bits a value of the type is shown in.
int widthOf(std::int32_t value, int dataType)
{
    const bool shortWord = typeGroupOf(dataType) == TypeGroup::ShortWord;
    // The whole condition chooses the width: a short word of -1 gets 24 bits, one of 20000000 gets
    // 32, as does a value of any other type group.
    return shortWord && value >= kShortWordLowest && value < kShortWordEnd ? 24 : 32;
}

// Eight bits a group, from the most significant: 0b00000100_11010010.
QString binaryText(std::uint32_t bits, int width)
{
    QString text = QStringLiteral("0b");
    for (int bit = width - 1; bit >= 0; --bit) {
        text += QLatin1Char(((bits >> bit) & 1U) != 0 ? '1' : '0');
        // A separator follows bits 24, 16 and 8 but not bit 0, so none trails.
        if (bit > 0 && bit % 8 == 0)
            text += QLatin1Char('_');
    }
    return text;
}
} // namespace

QString valueFormatName(ValueFormat format)
{
    for (const FormatName &entry : kFormatNames) {
        if (entry.format == format)
            return QLatin1String(entry.name);
    }
    return {};
}

std::optional<ValueFormat> valueFormatNamed(const QString &name)
{
    for (const FormatName &entry : kFormatNames) {
        if (name == QLatin1String(entry.name))
            return entry.format;
    }
    return std::nullopt;
}

QString valueFormatNames()
{
    return QStringLiteral("dec, unsigned, hex or bin");
}

QString formatValue(std::int32_t value, int dataType, ValueFormat format)
{
    // Bits and signed decimal need no width and leave here.
    if (isBitType(dataType) || format == ValueFormat::Decimal)
        return QString::number(value);
    const int width = widthOf(value, dataType);
    // Shifting a 32-bit number by 32 is undefined, so the full width has its own mask.
    const std::uint32_t mask = width == 32 ? 0xFFFFFFFFU : (1U << width) - 1;
    // Cuts the sign extension off: -1 at 24 bits becomes 16777215.
    const std::uint32_t bits = static_cast<std::uint32_t>(value) & mask;
    switch (format) {
    case ValueFormat::Unsigned:
        return QString::number(bits);
    case ValueFormat::Hex:
        // Four bits a digit, so 6 or 8 digits with leading zeros: 1234 at 24 bits gives 0x0004D2.
        // Only the digits are put in upper case, not the "0x".
        return QStringLiteral("0x") +
               QStringLiteral("%1").arg(bits, width / 4, 16, QLatin1Char('0')).toUpper();
    case ValueFormat::Binary:
        return binaryText(bits, width);
    // Already returned above; listed so that the switch names every format.
    case ValueFormat::Decimal:
        break;
    }
    return QString::number(value);
}
