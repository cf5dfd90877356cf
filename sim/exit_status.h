// SPDX-License-Identifier: MIT
#ifndef JETTER_SIM_EXIT_STATUS_H
#define JETTER_SIM_EXIT_STATUS_H

// The exit status of jetter-sim; 2 means what it means for jetter-host.

constexpr int kSimStopped = 0;    // stopped by SIGINT or SIGTERM
constexpr int kSimLinkFailed = 1; // the link failed while it was served
constexpr int kSimSetupError = 2; // a usage error, or a link or signal that could not be set up

#endif
