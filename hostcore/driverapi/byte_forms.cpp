// SPDX-License-Identifier: MIT
#include "hostcore/driverapi/byte_forms.h"

#include <algorithm>

#include "hostcore/driverapi/data_types.h"
#include "hostcore/driverapi/wire_limits.h"

namespace {
constexpr int kWordBytes = 4;
// Writes planned as one call count their size in halves of a word, so three values count as 6.
constexpr std::int32_t kHalvesPerWord = 2;

void appendWord(QByteArray &bytes, std::int32_t value)
{
    // Shifting the unsigned form keeps the sign out of it. The lowest byte goes first: 1234
    // (0x4D2) becomes D2 04 00 00, and -7 becomes F9 FF FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.append(static_cast<char>((bits >> shift) & 0xFF));
}

// One byte an element, and any value other than 0 is stored as 1.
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
} // namespace

WritePlan planWrite(WireFraming framing, const VariableTarget &target,
                    const std::vector<std::int32_t> &values)
{
    WritePlan plan;
    const auto valueCount = static_cast<std::int32_t>(values.size());
    if (entryAValue(framing, target.dataType)) {
        // A call a value, each one entry: the list's growth then tells whether the entry
        // was added or took the place of a waiting write of the same element.
        for (std::int32_t i = 0; i < valueCount; ++i) {
            const std::vector<std::int32_t> value{values[static_cast<std::size_t>(i)]};
            // Three values from address 500 on become three calls, for "500", "501" and "502",
            // each with a count of 1.
            plan.calls.push_back({QString::number(target.address + i),
                                  isBitType(target.dataType) ? bitBytes(value) : wordBytes(value),
                                  1});
        }
    } else {
        // All values go in one call at the start address: three values make 12 bytes and a count
        // of 6.
        plan.calls.push_back({target.addressText, wordBytes(values), kHalvesPerWord * valueCount});
    }
    // The calls stay in the plan; only the flag and the note tell the caller that the controller
    // will not see them.
    if (framing == WireFraming::Delimited && !hasDelimitedWrite(target.dataType)) {
        plan.reachesController = false;
        plan.note = QStringLiteral("data type %1 has no delimited write frame: only the local "
                                   "image changes, and the next read shows the controller's "
                                   "value again")
                        .arg(target.dataType);
    }
    return plan;
}

void decodeImageValuesInto(std::int32_t dataType, const QByteArray &bytes, std::int32_t count,
                           std::vector<std::int32_t> &values)
{
    const int width = isBitType(dataType) ? 1 : kWordBytes;
    // Only whole elements that are really there count: with count 3 and 10 bytes of words, 10 / 4
    // gives 2, and the two bytes left over are ignored. A negative count gives none.
    const int elements = std::max(0, std::min(count, static_cast<int>(bytes.size()) / width));
    // A buffer read into before holds as many already, as a rule: then it keeps its size.
    if (values.size() != static_cast<std::size_t>(elements))
        values.resize(static_cast<std::size_t>(elements));
    // Read as unsigned, because a plain char may be signed and a byte such as F9 would then widen
    // to a negative number.
    const auto *from = reinterpret_cast<const std::uint8_t *>(bytes.constData());
    if (width == 1) {
        // The byte is passed on as it is, not reduced to 0 or 1 as bitBytes does.
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = from[i];
        return;
    }
    for (std::size_t i = 0; i < values.size(); ++i, from += kWordBytes) {
        // Least significant byte first.
        const std::uint32_t bits = std::uint32_t{from[0]} | std::uint32_t{from[1]} << 8 |
                                   std::uint32_t{from[2]} << 16 | std::uint32_t{from[3]} << 24;
        // The reverse of appendWord: F9 FF FF FF gives 0xFFFFFFF9 and so -7.
        values[i] = static_cast<std::int32_t>(bits);
    }
}
