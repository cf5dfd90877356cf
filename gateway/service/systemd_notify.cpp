// SPDX-License-Identifier: MIT
#include "gateway/service/systemd_notify.h"

#include <systemd/sd-daemon.h>

// Sends systemd newline-separated state assignments; the 0 keeps NOTIFY_SOCKET set, so later calls
// still reach it.
void notifyReady(const std::string &status)
{
    sd_notify(0, ("READY=1\nSTATUS=" + status).c_str());
}

void notifyStatus(const std::string &status)
{
    sd_notify(0, ("STATUS=" + status).c_str());
}

void notifyStopping()
{
    sd_notify(0, "STOPPING=1");
}
