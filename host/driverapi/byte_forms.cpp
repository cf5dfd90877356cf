#include "driverapi/byte_forms.h"

#include <QStringList>

#include "driverapi/data_types.h"

namespace {
constexpr int kWordBytes = 4;
constexpr std::int32_t kHalvesPerWord = 2;

void appendWord(QByteArray &bytes, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(static_cast<char>((bits >> shift) & 0xFF));
}

QByteArray bitBytes(const std::vector<std::int32_t> &values)
{
    QByteArray bytes;
    for (const std::int32_t value : values)
        bytes.append(static_cast<char>(value != 0 ? 1 : 0));
    return bytes;
}

QByteArray wordBytes(const std::vector<std::int32_t> &values)
{
    QByteArray bytes;
    for (const std::int32_t value : values)
        appendWord(bytes, value);
    return bytes;
}

// Delimited writes of these types carry the low 16 bits of a value.
bool carriesSixteenBits(WireFraming framing, std::int32_t dataType)
{
    return framing == WireFraming::Delimited && typeGroupOf(dataType) == TypeGroup::ShortWord;
}

// A delimited type 3 write sends a frame per count: one value a call, with count 1.
bool frameEachCount(WireFraming framing, std::int32_t dataType)
{
    return framing == WireFraming::Delimited && dataType == 3;
}

// Types 0 and 8 have no delimited write command.
bool hasNoDelimitedWrite(std::int32_t dataType)
{
    return dataType == 0 || dataType == 8;
}

QString cutValuesNote(const std::vector<std::int32_t> &values, std::int32_t dataType)
{
    QStringList cut;
    for (const std::int32_t value : values) {
        const std::int32_t sent = value & 0xFFFF;
        if (sent != value)
            cut.append(QStringLiteral("%1 as %2").arg(value).arg(sent));
    }
    if (cut.isEmpty())
        return {};
    return QStringLiteral("a delimited write of data type %1 carries 16 bits: %2")
        .arg(dataType)
        .arg(cut.join(QStringLiteral(", ")));
}
} // namespace

WritePlan planWrite(WireFraming framing, const VariableTarget &target,
                    const std::vector<std::int32_t> &values)
{
    WritePlan plan;
    const auto valueCount = static_cast<std::int32_t>(values.size());
    if (isBitType(target.dataType)) {
        plan.calls.push_back({target.addressText, bitBytes(values), valueCount});
    } else if (frameEachCount(framing, target.dataType)) {
        for (std::int32_t i = 0; i < valueCount; ++i) {
            plan.calls.push_back({QString::number(target.address + i),
                                  wordBytes({values[static_cast<std::size_t>(i)]}), 1});
        }
    } else {
        plan.calls.push_back({target.addressText, wordBytes(values), kHalvesPerWord * valueCount});
    }
    if (carriesSixteenBits(framing, target.dataType))
        plan.note = cutValuesNote(values, target.dataType);
    if (framing == WireFraming::Delimited && hasNoDelimitedWrite(target.dataType)) {
        plan.reachesController = false;
        plan.note = QStringLiteral("data type %1 has no delimited write frame: only the local "
                                   "image changes, and the next read shows the controller's "
                                   "value again")
                        .arg(target.dataType);
    }
    return plan;
}

std::vector<std::int32_t> decodeImageValues(std::int32_t dataType, const QByteArray &bytes,
                                            std::int32_t count)
{
    std::vector<std::int32_t> values;
    const int width = isBitType(dataType) ? 1 : kWordBytes;
    for (int i = 0; i < count && (i + 1) * width <= bytes.size(); ++i) {
        std::uint32_t bits = 0;
        for (int b = width; b-- > 0;)
            bits = bits << 8 | static_cast<std::uint8_t>(bytes.at(i * width + b));
        values.push_back(static_cast<std::int32_t>(bits));
    }
    return values;
}
