// SPDX-License-Identifier: MIT
// The exchange pair: the host asks for the next request, sends it, and reports the reply.
//
//   host                         driver
//    | ComCommunication()  --->   | head of the queue, or a newly encoded variable
//    | <--- RequestFrame*         |
//    | sends frame, waits         |
//    | DataCom(reply, length) --> | check, decode, count, finish
//    | <--- resultVar             | spare holds the result code
//
// Both run on the host's one exchange thread, one after the other.

#include "core/driver_instance.h"
#include "core/export_guard.h"
#include "driver/reply_processing.h"
#include "driver/scheduler.h"
#include "jetter/jetter.h"
#include "lists/request_queue.h"

extern "C" {

JETTER_EXPORT RequestFrame *JETTER_CALL ComCommunication()
{
    Jetter &driver = driverInstance();
    return guardedExport<RequestFrame *>([&] { return scheduleRequest(driver); },
                                         [&] { return queueHead(driver.requestQueue); });
}

JETTER_EXPORT VarInfo *JETTER_CALL DataCom(const QByteArray &reply, std::int32_t length)
{
    Jetter &driver = driverInstance();
    return guardedExport<VarInfo *>([&] { return processReply(driver, reply, length); },
                                    [&] { return &driver.resultVar; });
}
}
