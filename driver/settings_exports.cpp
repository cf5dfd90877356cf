// The small exports that store or convert values.

#include <atomic>

#include "driver/address_text.h"
#include "driver/com_info_fields.h"
#include "driver/driver_instance.h"
#include "driver/export_guard.h"
#include "jetter/jetter.h"

namespace {
// What FlashLocalRegister was given. Kept outside the driver object, whose layout is the
// host's; nothing reads it.
std::atomic<std::int32_t> flashValues[3];
} // namespace

extern "C" {

JETTER_EXPORT void JETTER_CALL SetComInfo(ComInfo *comInfo)
{
    if (comInfo == nullptr)
        return;
    driverInstance().comInfo.store(comInfo, std::memory_order_release);
    writeField(comInfo->resetOnSet2, 0);
    writeField(comInfo->resetOnSet1, 0);
}

JETTER_EXPORT void JETTER_CALL FlashLocalRegister(std::int32_t a, std::int32_t b, std::int32_t c)
{
    flashValues[0].store(a, std::memory_order_relaxed);
    flashValues[1].store(b, std::memory_order_relaxed);
    flashValues[2].store(c, std::memory_order_relaxed);
}

JETTER_EXPORT void JETTER_CALL RegistCallBackFuncIntf(JetterCallback callback, std::int32_t context)
{
    Jetter &driver = driverInstance();
    driver.callbackContext.store(context, std::memory_order_relaxed);
    driver.callback.store(callback, std::memory_order_release);
}

JETTER_EXPORT std::int32_t JETTER_CALL PLCAddressChangeIntef(std::int32_t, QString &addressText)
{
    // Text that is not a decimal number gives 0, indistinguishable from the text 0.
    return guardedExport<std::int32_t>(
        [&] { return decimalFromText(addressText).value_or(0); }, [] { return 0; });
}

JETTER_EXPORT std::int32_t JETTER_CALL QueryFinishFlag()
{
    return 1;
}
}
