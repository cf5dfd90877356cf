// SPDX-License-Identifier: MIT
#include "gateway/log/log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {
// Writes each message and flushes it under one mutex, so that lines from different threads do not
// mix.
std::mutex logMutex;

const char *levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Error:
        return "error";
    case LogLevel::Warning:
        return "warning";
    // Info leaves the switch for the return below, which also gives any other value a result.
    case LogLevel::Info:
        break;
    }
    return "info";
}

// The syslog priorities the journal reads from "<N>".
int priorityOf(LogLevel level)
{
    switch (level) {
    case LogLevel::Error:
        return 3;
    case LogLevel::Warning:
        return 4;
    case LogLevel::Info:
        break;
    }
    return 6;
}
} // namespace

void logLine(LogLevel level, const std::string &message)
{
    // Read once, at the first message; a later change of the environment has no effect.
    static const bool journal = std::getenv("JOURNAL_STREAM") != nullptr;
    const std::lock_guard<std::mutex> lock(logMutex);
    if (journal)
        std::fprintf(stderr, "<%d>%s\n", priorityOf(level), message.c_str());
    else
        std::fprintf(stderr, "%s: %s\n", levelName(level), message.c_str());
    std::fflush(stderr);
}
