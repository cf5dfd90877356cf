// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_SERVICE_SYSTEMD_NOTIFY_H
#define JETTER_GATEWAY_SERVICE_SYSTEMD_NOTIFY_H

// Tells systemd (Type=notify) how the service stands through sd_notify; does nothing when the
// gateway was not started by systemd (no NOTIFY_SOCKET).

#include <string>

void notifyReady(const std::string &status);
void notifyStatus(const std::string &status);
void notifyStopping();

#endif
