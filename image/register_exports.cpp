// SPDX-License-Identifier: MIT
// The host's access to the register image. The name and the station of GetRegisterData
// stand where SetRegisterData has them and are not used.

#include "core/driver_instance.h"
#include "core/export_guard.h"
#include "image/register_access.h"
#include "jetter/jetter.h"

extern "C" {

JETTER_EXPORT std::int32_t JETTER_CALL GetRegisterData(const QString &, std::int32_t dataType,
                                                       const QString &addressText, std::int32_t,
                                                       QByteArray &output, std::int32_t count)
{
    return guardedExport<std::int32_t>(
        [&] { return readRegisters(driverInstance(), dataType, addressText, output, count); },
        [] { return 0; });
}

JETTER_EXPORT std::int32_t JETTER_CALL SetRegisterData(const QString &name, std::int32_t dataType,
                                                       const QString &addressText,
                                                       std::int32_t station, const QByteArray &data,
                                                       std::int32_t count, std::int32_t hostId,
                                                       std::int32_t hostSubId)
{
    const RegisterWrite write{name, dataType, addressText, station, data, count, hostId, hostSubId};
    return guardedExport<std::int32_t>([&] { return writeRegisters(driverInstance(), write); },
                                       [] { return 0; });
}
}
