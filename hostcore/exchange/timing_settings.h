// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_TIMING_SETTINGS_H
#define JETTER_HOSTCORE_EXCHANGE_TIMING_SETTINGS_H

// The exchange loop's timing as a program chose it, in milliseconds.

#include <optional>

struct TimingSettings {
    // The wait for each reply; none: the link's default (hostcore/links/reply_timeout.h).
    std::optional<double> timeoutMs;
    double gapMs = 0;      // a pause after each exchange
    double intervalMs = 0; // from the start of a cycle to the start of the next; 0: back to back
    double reconnectMaxMs = 5000;   // the longest pause before a lost link is opened again
    std::optional<double> maxAgeMs; // none: three times the longest pass, at least a second
};

#endif
