// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_EXIT_STATUS_H
#define JETTER_HOSTCORE_EXCHANGE_EXIT_STATUS_H

// The exit statuses the programs share.

#include "hostcore/exchange/exchange_summary.h"

constexpr int kExitNothingGivenUp = 0;
constexpr int kExitGivenUp = 1; // a variable was given up, or a write did not reach
constexpr int kExitSetupError = 2;

// 0, or 1 when a variable was given up or a write did not reach the controller.
int exitStatusOf(const ExchangeSummary &summary);

#endif
