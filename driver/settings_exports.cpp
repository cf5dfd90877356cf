// SPDX-License-Identifier: MIT
// The small exports that store or convert values.

#include <atomic>

#include "core/address_text.h"
#include "core/com_info_fields.h"
#include "core/driver_instance.h"
#include "core/export_guard.h"
#include "core/scoped_lock.h"
#include "jetter/jetter.h"

namespace {
// What FlashLocalRegister was given. Kept outside the driver object, whose layout is the
// host's; nothing reads it.
std::atomic<std::int32_t> flashValues[3];

// The exchange counts the variable in flight in the settings record: its failed replies,
// the replies it needs and those it got. A new record takes them over, or the variable would
// be finished (or given up) by whatever the new record happened to hold. Reply processing
// and the encoders count under listMutex, and every change of the queue happens under it,
// so the queue is looked at and the counts are moved under it too.
void handOver(Jetter &driver, ComInfo &next)
{
    ScopedLock lock(driver.listMutex);
    const ComInfo *current = settingsOf(driver);
    if (current != nullptr && current != &next && !driver.requestQueue.isEmpty()) {
        writeField(next.failureCount, readField(current->failureCount));
        writeField(next.expectedReplies, readField(current->expectedReplies));
        writeField(next.receivedReplies, readField(current->receivedReplies));
    }
    driver.comInfo.store(&next, std::memory_order_release);
}
} // namespace

extern "C" {

JETTER_EXPORT void JETTER_CALL SetComInfo(ComInfo *comInfo)
{
    if (comInfo == nullptr)
        return;
    handOver(driverInstance(), *comInfo);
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
    return guardedExport<std::int32_t>([&] { return decimalFromText(addressText).value_or(0); },
                                       [] { return 0; });
}

JETTER_EXPORT std::int32_t JETTER_CALL QueryFinishFlag()
{
    return 1;
}
}
