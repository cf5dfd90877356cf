// SPDX-License-Identifier: MIT
#include "image/register_access.h"

#include "core/address_text.h"
#include "core/com_info_fields.h"
#include "core/last_exchange.h"
#include "core/scoped_lock.h"
#include "core/wrapping_arithmetic.h"
#include "image/data_types.h"
#include "image/register_image.h"
#include "lists/list_operations.h"

namespace {
// setRegisterMode 2 sends a host write to the controller; any other value only changes the
// image.
constexpr std::int32_t kWriteToController = 2;

// A write's count of 16-bit halves for a word type covers 2 x count bytes.
constexpr std::int32_t kBytesPerHalf = 2;

// The write entry that SetRegisterData starts from; address, count and data are set per
// case.
VarInfo writeRecord(const ComInfo &settings, const RegisterWrite &write)
{
    VarInfo var;
    var.hostId = write.hostId;
    var.hostSubId = write.hostSubId;
    var.frameCode = 1;
    var.framing = readField(settings.framing);
    var.checkCode = readField(settings.checkCode);
    var.name = write.name;
    var.addressText = write.addressText;
    var.dataType = write.dataType;
    var.station = readField(settings.perVariableStation) != 0 ? write.station
                                                              : readField(settings.defaultStation);
    return var;
}

// `size` bytes of the host's data from index 0, a zero byte for each position past its end.
QByteArray paddedData(const QByteArray &data, int size)
{
    QByteArray bytes = data.left(size);
    if (bytes.size() < size)
        bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

// Queues one write entry; while the last exchange failed no encoder will update the image
// for it, so the image takes the values at once.
std::int32_t queueWrite(Jetter &driver, const VarInfo &var)
{
    const std::int32_t size = addWriteVar(driver, var, 0);
    if (lastExchangeFailed(driver))
        UpdateRegisterImage(driver, var);
    return size;
}

std::int32_t queueWordWrite(Jetter &driver, VarInfo &var, const QByteArray &data)
{
    if (var.count > kBytesPerHalf * Jetter::kWordElements)
        return 0;
    var.data = var.count > 0 ? paddedData(data, kBytesPerHalf * var.count) : QByteArray();
    return queueWrite(driver, var);
}

// One entry per bit element, each of count 1.
std::int32_t queueBitWrites(Jetter &driver, VarInfo &var, std::int32_t start,
                            const QByteArray &data)
{
    const std::int32_t count = var.count;
    if (count <= 0 || count > Jetter::kBitElements)
        return 0;
    std::int32_t size = 0;
    var.count = 1;
    for (std::int32_t i = 0; i < count; ++i) {
        var.address = wrappingAdd(start, i);
        var.data = paddedData(data.mid(i, 1), 1);
        size = queueWrite(driver, var);
    }
    return size;
}
} // namespace

std::int32_t readRegisters(Jetter &driver, std::int32_t dataType, const QString &addressText,
                           QByteArray &output, std::int32_t count)
{
    const std::optional<std::int32_t> first = addressFromText(addressText);
    if (!first)
        return 0;
    const std::int32_t start = *first;
    const TypeGroup group = typeGroup(dataType);
    if (group == TypeGroup::None || count <= 0)
        return 1;
    if (std::int64_t{start} + count > imageElements(dataType))
        return 0;

    ScopedLock lock(driver.imageMutex);
    if (group == TypeGroup::Bit)
        ReadBitValues(output, driver.bitImage[dataType], start, count);
    else
        ReadWordValues(output, driver.wordImage[dataType - kFirstWordType], start, count);
    return 1;
}

std::int32_t writeRegisters(Jetter &driver, const RegisterWrite &write)
{
    const std::optional<std::int32_t> first = addressFromText(write.addressText);
    const ComInfo *settings = settingsOf(driver);
    if (!first || settings == nullptr)
        return 0;
    const std::int32_t start = *first;

    VarInfo var = writeRecord(*settings, write);
    var.address = start;
    var.count = write.count;
    if (readField(settings->setRegisterMode) != kWriteToController) {
        var.data = write.data;
        UpdateRegisterImage(driver, var);
        return 1;
    }

    const TypeGroup group = typeGroup(write.dataType);
    if (group == TypeGroup::Bit)
        return queueBitWrites(driver, var, start, write.data);
    if (isWordGroup(group))
        return queueWordWrite(driver, var, write.data);
    return 0;
}
