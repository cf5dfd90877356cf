// SPDX-License-Identifier: MIT
#include "host/cli/target_text.h"

#include <QStringList>

#include "hostcore/driverapi/data_types.h"
#include "hostcore/tags/number_text.h"
#include "hostcore/tags/tag_definitions.h"

namespace {
std::optional<VariableTarget> fromTag(const QString &name, const std::vector<HostTag> &tags,
                                      QString &error)
{
    for (const HostTag &tag : tags) {
        if (tag.name != name)
            continue;
        VariableTarget target;
        target.label = tag.name;
        target.dataType = tag.dataType;
        target.addressText = tag.addressText;
        target.address = tag.address;
        target.count = tag.count;
        target.tagged = true;
        target.format = tag.format;
        return target;
    }
    error = QStringLiteral("'%1' is no tag (give TYPE:ADDRESS for an untagged variable)").arg(name);
    return std::nullopt;
}

std::optional<VariableTarget> fromAddress(const QString &text, QString &error)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() > 3) {
        error = QStringLiteral("'%1' is not TYPE:ADDRESS or TYPE:ADDRESS:COUNT").arg(text);
        return std::nullopt;
    }
    const std::optional<std::int64_t> dataType =
        parseIntegerIn(parts.at(0), kFirstDataType, kLastDataType);
    if (!dataType) {
        error = QStringLiteral("'%1' is not a data type (0 to 8)").arg(parts.at(0));
        return std::nullopt;
    }
    const int type = static_cast<int>(*dataType);
    const int elements = imageElements(type);
    const std::optional<std::int64_t> address = parseIntegerIn(parts.at(1), 0, elements - 1);
    if (!address) {
        error = QStringLiteral("'%1' is not a decimal address of data type %2 (0 to %3)")
                    .arg(parts.at(1))
                    .arg(type)
                    .arg(elements - 1);
        return std::nullopt;
    }
    VariableTarget target;
    target.label = text;
    target.dataType = type;
    target.addressText = parts.at(1);
    target.address = static_cast<std::int32_t>(*address);
    if (parts.size() == 3) {
        const std::optional<std::int64_t> count =
            parseIntegerIn(parts.at(2), 1, elements - *address);
        if (!count) {
            error = QStringLiteral("'%1' is not a count from address %2 of data type %3 (1 to %4)")
                        .arg(parts.at(2))
                        .arg(*address)
                        .arg(type)
                        .arg(elements - *address);
            return std::nullopt;
        }
        target.count = static_cast<std::int32_t>(*count);
        target.countGiven = true;
    }
    return target;
}
} // namespace

std::optional<VariableTarget> parseTarget(const QString &text, const std::vector<HostTag> &tags,
                                          QString &error)
{
    QString variable = text;
    std::optional<std::int32_t> station;
    const int at = text.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        variable = text.left(at);
        const QString stationText = text.mid(at + 1);
        const std::optional<std::int64_t> number = parseIntegerIn(stationText, 0, kLastStation);
        if (!number) {
            error = QStringLiteral("'%1' is not a station (0 to %2)")
                        .arg(stationText)
                        .arg(kLastStation);
            return std::nullopt;
        }
        station = static_cast<std::int32_t>(*number);
    }
    std::optional<VariableTarget> target = variable.contains(QLatin1Char(':'))
                                               ? fromAddress(variable, error)
                                               : fromTag(variable, tags, error);
    if (target)
        target->station = station;
    return target;
}
