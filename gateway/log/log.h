// SPDX-License-Identifier: MIT
#ifndef JETTER_GATEWAY_LOG_LOG_H
#define JETTER_GATEWAY_LOG_LOG_H

// The gateway's log: one line a message on standard error, "LEVEL: message", from any
// thread. Under systemd (JOURNAL_STREAM set) each line opens with the journal's priority
// prefix ("<4>") instead, so that the journal keeps the level.

#include <string>

enum class LogLevel { Error, Warning, Info };

void logLine(LogLevel level, const std::string &message);

#endif
