// SPDX-License-Identifier: MIT
#include "host/cli/write_text.h"

#include <QStringList>

#include "host/cli/target_text.h"
#include "hostcore/driverapi/data_types.h"
#include "hostcore/tags/number_text.h"

namespace {
constexpr std::int64_t kSmallestWord = -(std::int64_t{1} << 31);
constexpr std::int64_t kLargestWord = (std::int64_t{1} << 32) - 1;

std::optional<std::int32_t> parseValue(const QString &text, int dataType, QString &error)
{
    if (isBitType(dataType)) {
        const std::optional<std::int64_t> bit = parseIntegerIn(text, 0, 1);
        if (!bit)
            error = QStringLiteral("'%1' is not a bit value (0 or 1) for data type %2")
                        .arg(text)
                        .arg(dataType);
        return bit ? std::optional<std::int32_t>(static_cast<std::int32_t>(*bit)) : std::nullopt;
    }
    const std::optional<std::int64_t> word =
        parseIntegerIn(text, kSmallestWord, kLargestWord, NumberBase::DecimalOrHex);
    if (!word) {
        error =
            QStringLiteral("'%1' is not a 32-bit value for data type %2").arg(text).arg(dataType);
        return std::nullopt;
    }
    // Two's complement: an unsigned value past the signed range stands for a negative one.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(*word));
}
} // namespace

std::optional<WriteRequest> parseWriteRequest(const QString &text, const std::vector<HostTag> &tags,
                                              QString &error)
{
    const int equals = text.indexOf(QLatin1Char('='));
    if (equals < 0) {
        error = QStringLiteral("'%1' is not TARGET=VALUE").arg(text);
        return std::nullopt;
    }
    std::optional<VariableTarget> target = parseTarget(text.left(equals), tags, error);
    if (!target)
        return std::nullopt;
    if (target->countGiven) {
        error = QStringLiteral("'%1': a write counts its values; give TYPE:ADDRESS=V1,V2,...")
                    .arg(text);
        return std::nullopt;
    }

    WriteRequest request{text, *target, {}};
    const QStringList values = text.mid(equals + 1).split(QLatin1Char(','));
    for (const QString &valueText : values) {
        const std::optional<std::int32_t> value =
            parseValue(valueText.trimmed(), target->dataType, error);
        if (!value)
            return std::nullopt;
        request.values.push_back(*value);
    }

    const int room = imageElements(target->dataType) - target->address;
    const bool tagged = target->tagged;
    const int limit = tagged ? target->count : room;
    if (static_cast<int>(request.values.size()) > limit) {
        error = tagged ? QStringLiteral("'%1': %2 values for a tag of %3 elements")
                             .arg(text)
                             .arg(request.values.size())
                             .arg(limit)
                       : QStringLiteral("'%1': %2 values from address %3 pass the end of data "
                                        "type %4")
                             .arg(text)
                             .arg(request.values.size())
                             .arg(target->address)
                             .arg(target->dataType);
        return std::nullopt;
    }
    request.target.count = static_cast<std::int32_t>(request.values.size());
    return request;
}
