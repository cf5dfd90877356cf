// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_INTERRUPTIBLE_WAIT_H
#define JETTER_HOSTCORE_EXCHANGE_INTERRUPTIBLE_WAIT_H

// Every wait of the host (for a reply, for the gap between frames, before a reconnection)
// ends at once on SIGINT or SIGTERM: the signal handler writes a byte into a pipe that each
// wait polls beside its descriptor, so a signal that comes just before a poll is not lost.
// The pipe stays readable, so every later wait returns Interrupted as well.

#include <chrono>
#include <csignal>

using Clock = std::chrono::steady_clock;

enum class WaitOutcome { Ready, TimedOut, Interrupted };

// Installs the handlers for SIGINT and SIGTERM and ignores SIGPIPE (a write to a closed
// socket then fails with EPIPE instead of ending the program).
void installInterruptHandlers();

namespace interruption {
// Set by the handlers; read through interruptRequested().
extern volatile std::sig_atomic_t requested;
} // namespace interruption

// Inline: the loop asks before every call that may wait.
inline bool interruptRequested()
{
    return interruption::requested != 0;
}

// A descriptor that the host blocks on without polling the pipe (a socket read with a
// receive timeout): SIGINT or SIGTERM shuts it down, so a blocked call returns at once.
// -1 names none. The caller clears it before it closes the descriptor.
void shutDownOnInterrupt(int fd);

// Waits until `fd` can be read (or written), the deadline passes or an interrupt comes.
WaitOutcome waitReadable(int fd, Clock::time_point deadline);
WaitOutcome waitWritable(int fd, Clock::time_point deadline);

// Waits until the time comes; false when interrupted first.
bool sleepUntil(Clock::time_point until);

#endif
