// SPDX-License-Identifier: MIT
#include "hostcore/work/reach_checks.h"

#include "hostcore/driverapi/wire_limits.h"

namespace {
// setRegisterMode 2 sends writes to the controller; any other value changes only the image.
constexpr std::int32_t kWriteToController = 2;

// A word value goes into a length-prefixed write as four bytes.
constexpr int kWordBytes = 4;

const QString &bitCodeForm()
{
    static const QString form =
        QStringLiteral("a group from 1, then the bit 01 to 16: 101 to 116, 201 to 216, ...");
    return form;
}

QString sameBitText(std::int32_t element)
{
    const std::optional<std::int32_t> same = codeOfSameBit(element);
    return same ? QStringLiteral("%1 names the same bit as %2").arg(element).arg(*same)
                : QStringLiteral("%1 names no bit at all").arg(element);
}

// The first of elements address .. address + count - 1 that is no bit code, for types 0
// and 1 in the delimited variant, whose frames carry the bit number a code stands for (the
// length-prefixed frames carry the address itself, so there every address is one bit of its
// own); none when each names a bit of its own.
std::optional<std::int32_t> firstNonBitCode(WireFraming framing, std::int32_t dataType,
                                            std::int32_t address, std::int32_t count)
{
    if (framing != WireFraming::Delimited || !hasBitCodes(dataType))
        return std::nullopt;
    for (std::int32_t element = address; element < address + count; ++element) {
        if (!isBitCode(element))
            return element;
    }
    return std::nullopt;
}

// "'117' is not a bit address ..." for the first element, "4 elements from 115 reach 117,
// which is not ..." for a later one.
QString bitCodeError(std::int32_t dataType, std::int32_t address, std::int32_t count,
                     std::int32_t element, const QString &elementsWord)
{
    const QString what = element == address ? QStringLiteral("'%1' is not").arg(element)
                                            : QStringLiteral("%1 %2 from %3 reach %4, which is not")
                                                  .arg(count)
                                                  .arg(elementsWord)
                                                  .arg(address)
                                                  .arg(element);
    return QStringLiteral("%1 a bit address of data type %2 (%3); %4")
        .arg(what)
        .arg(dataType)
        .arg(bitCodeForm(), sameBitText(element));
}

// A delimited bit read carries its first element only; the others would be shown from the
// image, never read from the controller. Empty when the read carries every element.
QString elementsProblem(WireFraming framing, std::int32_t dataType, std::int32_t count)
{
    if (!readsFirstElementOnly(framing, dataType) || count <= 1)
        return {};
    return QStringLiteral("count: the delimited wire reads one bit a request: give each bit "
                          "its own tag or once-read, or use --framing length-prefixed");
}

bool checkTags(WireFraming framing, const std::vector<HostTag> &tags, QString &error)
{
    for (const HostTag &tag : tags) {
        const std::optional<std::int32_t> element =
            firstNonBitCode(framing, tag.dataType, tag.address, tag.count);
        if (!element) {
            const QString problem = elementsProblem(framing, tag.dataType, tag.count);
            if (problem.isEmpty())
                continue;
            error = QStringLiteral("%1: %2").arg(tag.origin, problem);
            return false;
        }
        error =
            QStringLiteral("%1: %2: %3")
                .arg(tag.origin,
                     *element == tag.address ? QStringLiteral("address") : QStringLiteral("count"),
                     bitCodeError(tag.dataType, tag.address, tag.count, *element,
                                  QStringLiteral("elements")));
        return false;
    }
    return true;
}

// Why the wire variant cannot carry the write to the controller; empty when it can.
QString wireProblem(WireFraming framing, const WriteRequest &write)
{
    const std::int32_t type = write.target.dataType;
    if (framing == WireFraming::Delimited && !hasDelimitedWrite(type))
        return QStringLiteral("data type %1 has no write frame in the delimited variant; "
                              "write it with --framing length-prefixed, or change only the "
                              "local image with --set-register-mode 0")
            .arg(type);
    if (carriesSixteenBits(framing, type)) {
        for (const std::int32_t value : write.values) {
            if (value < 0 || value > kLargestDelimitedShortWord)
                return QStringLiteral("%1 does not fit a delimited write of data type %2, "
                                      "which carries 0 to %3")
                    .arg(value)
                    .arg(type)
                    .arg(kLargestDelimitedShortWord);
        }
    }
    const auto values = static_cast<int>(write.values.size());
    if (framing == WireFraming::LengthPrefixed && !isBitType(type) &&
        values * kWordBytes > kLongestLengthPrefixedData)
        return QStringLiteral("a length-prefixed write carries at most %1 data bytes, %2 "
                              "values of data type %3; this one has %4")
            .arg(kLongestLengthPrefixedData)
            .arg(kLongestLengthPrefixedData / kWordBytes)
            .arg(type)
            .arg(values);
    return {};
}

bool checkWrites(const DriverSettings &driver, const std::vector<WriteRequest> &writes,
                 QString &error)
{
    const bool toController = driver.setRegisterMode == kWriteToController;
    int entries = 0;
    for (const WriteRequest &write : writes) {
        const VariableTarget &target = write.target;
        QString problem;
        if (const std::optional<std::int32_t> element =
                firstNonBitCode(driver.framing, target.dataType, target.address, target.count))
            problem = bitCodeError(target.dataType, target.address, target.count, *element,
                                   QStringLiteral("values"));
        else if (toController)
            problem = wireProblem(driver.framing, write);
        if (toController && problem.isEmpty()) {
            entries += entryAValue(driver.framing, target.dataType) ? target.count : 1;
            if (entries > kDriverListLimit)
                problem = QStringLiteral("the writes take %1 entries of the driver's write "
                                         "list, which holds %2 (a bit write takes one a value)")
                              .arg(entries)
                              .arg(kDriverListLimit);
        }
        if (!problem.isEmpty()) {
            error = QStringLiteral("--write %1: %2").arg(write.text, problem);
            return false;
        }
    }
    return true;
}

bool checkOnceReads(WireFraming framing, const std::vector<VariableTarget> &reads,
                    QString &error)
{
    int entries = 0;
    for (const VariableTarget &target : reads) {
        QString problem;
        if (const std::optional<std::int32_t> element =
                firstNonBitCode(framing, target.dataType, target.address, target.count))
            problem = bitCodeError(target.dataType, target.address, target.count, *element,
                                   QStringLiteral("elements"));
        else if (const QString elements =
                     elementsProblem(framing, target.dataType, target.count);
                 !elements.isEmpty())
            problem = elements;
        else if (++entries > kDriverListLimit)
            problem = QStringLiteral("more once-reads than the driver's once-read list holds "
                                     "(%1)")
                          .arg(kDriverListLimit);
        if (!problem.isEmpty()) {
            error = QStringLiteral("--read-once %1: %2").arg(target.label, problem);
            return false;
        }
    }
    return true;
}
} // namespace

bool checkWorkReachesController(const DriverSettings &driver, const HostWork &work, QString &error)
{
    return checkTags(driver.framing, work.tags, error) && checkWrites(driver, work.writes, error) &&
           checkOnceReads(driver.framing, work.onceReads, error);
}
