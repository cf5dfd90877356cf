// SPDX-License-Identifier: MIT
#include "gateway/modbus/modbus_connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "gateway/modbus/modbus_exchange.h"
#include "gateway/modbus/modbus_protocol.h"

namespace {
// Runs one client's socket as a loop of wait, read, answer and send. run owns the two timeouts and
// hands each read to the framer, answerWhole drains the whole requests from it, and sendAll writes
// each reply before the next request is taken. Waits go through waitFor, which also watches the
// stop descriptor. The loop publishes its idle state in two atomics that idleFor reads from other
// threads.
std::string millisecondsText(std::chrono::milliseconds duration)
{
    return std::to_string(duration.count()) + " ms";
}
} // namespace

ModbusConnection::ModbusConnection(int fd, std::string peer, const ModbusRequests &requests,
                                   const ConnectionLimits &limits, int stopFd, Log log)
    : fd_(fd), peer_(std::move(peer)), requests_(requests), limits_(limits), stopFd_(stopFd),
      log_(std::move(log))
{
    // Idle time counts from construction, so idleFor has a sensible answer even before run starts.
    idleSince_ = Clock::now().time_since_epoch().count();
}

std::optional<ModbusConnection::Clock::duration>
ModbusConnection::idleFor(Clock::time_point now) const
{
    if (busy_)
        return std::nullopt;
    return now - Clock::time_point(Clock::duration(idleSince_.load()));
}

// The time is stored before `busy_` is cleared, and idleFor reads them in the opposite order. A
// thread that sees the connection idle therefore sees the new start time, not the one from before
// the request.
void ModbusConnection::setIdle(bool idle, Clock::time_point since)
{
    if (idle)
        idleSince_ = since.time_since_epoch().count();
    busy_ = !idle;
}

ModbusConnection::Wait ModbusConnection::waitFor(short events, Clock::time_point deadline) const
{
    pollfd fds[2] = {{fd_, events, 0}, {stopFd_, POLLIN, 0}};
    for (;;) {
        // Rounded up, because a remainder under one millisecond cut to 0 would make poll return at
        // once and spin until the deadline. A deadline already past gives 0, which still polls
        // once.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        const int ready = ::poll(fds, 2, static_cast<int>(std::max<long>(0, left.count())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return Wait::Failed;
        // Checked before the client's socket, so a stop wins even when a request is waiting.
        if (fds[1].revents != 0)
            return Wait::Stop;
        // Also reached on an error or hang-up of the socket; the recv or send that follows reports
        // it.
        if (ready > 0)
            return Wait::Ready;
        if (Clock::now() >= deadline)
            return Wait::TimedOut;
    }
}

void ModbusConnection::run()
{
    Clock::time_point lastAnswered = Clock::now();
    std::optional<Clock::time_point> requestStart; // the first byte of a request not yet whole
    std::uint8_t chunk[modbus::kMaxAduLength];
    for (;;) {
        const Clock::time_point idleEnd = lastAnswered + limits_.idleTimeout;
        // With the default limits, a request begun 10 s after the last answer must be whole at 12
        // s. One begun at 59 s is cut off at 60 s by the idle end, and is then logged as idle, not
        // as a late request.
        const Clock::time_point deadline =
            requestStart ? std::min(idleEnd, *requestStart + limits_.requestTimeout) : idleEnd;
        const Wait wait = waitFor(POLLIN, deadline);
        if (wait == Wait::TimedOut && requestStart && deadline < idleEnd)
            log_(LogLevel::Warning, "modbus: " + peer_ + ": closed: a request not whole within " +
                                        millisecondsText(limits_.requestTimeout));
        else if (wait == Wait::TimedOut)
            log_(LogLevel::Info, "modbus: " + peer_ + ": closed: no request for " +
                                     millisecondsText(limits_.idleTimeout));
        if (wait != Wait::Ready)
            return;
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, 0);
        // Nothing was read after all; the next pass waits again with the deadline unchanged.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            continue;
        if (got <= 0)
            return; // closed by the client, or shut down to make room
        const Clock::time_point now = Clock::now();
        // Set by the first byte only, so a client sending a request in small pieces does not gain
        // time with each piece.
        if (!requestStart) {
            requestStart = now;
            setIdle(false, now);
        }
        framer_.append(chunk, static_cast<std::size_t>(got));
        bool answered = false;
        if (!answerWhole(answered))
            return;
        if (answered) {
            lastAnswered = Clock::now();
            // What is left came with this read; its time runs from the last answer, which
            // may have waited for a write.
            requestStart = framer_.empty() ? std::nullopt : std::optional(lastAnswered);
        }
        // Bytes left in the framer are a request under way, so the connection stays busy until
        // they are answered.
        if (framer_.empty())
            setIdle(true, lastAnswered);
    }
}

bool ModbusConnection::answerWhole(bool &answered)
{
    MbapFrame frame;
    std::string fault;
    for (;;) {
        const MbapFramer::Status status = framer_.next(frame, fault);
        if (status == MbapFramer::Status::Incomplete)
            return true;
        FrameOutcome outcome;
        // One read may hold several requests; each is answered and sent before the next is cut.
        // Replies sent before a broken header stay sent.
        if (status == MbapFramer::Status::Frame)
            outcome = respond(requests_, frame);
        if (status == MbapFramer::Status::Broken || outcome.close) {
            // `fault` is filled by the framer only for a broken header; when it is empty the
            // reason comes from respond.
            log_(LogLevel::Warning,
                 "modbus: " + peer_ + ": closed: " + (fault.empty() ? outcome.fault : fault));
            return false;
        }
        if (!sendAll(outcome.reply))
            return false;
        answered = true;
    }
}

bool ModbusConnection::sendAll(const std::vector<std::uint8_t> &bytes)
{
    // One deadline for the whole reply, so a client taking a few bytes at a time does not extend
    // it.
    const Clock::time_point deadline = Clock::now() + limits_.requestTimeout;
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a send to a closed connection fail with an error instead of raising
        // SIGPIPE, which by default ends the process.
        const ssize_t done = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (done > 0) {
            sent += static_cast<std::size_t>(done);
            continue;
        }
        if (done < 0 && errno == EINTR)
            continue;
        // A full send buffer is the one failure worth waiting on; the others end the connection.
        if (done == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return false;
        const Wait wait = waitFor(POLLOUT, deadline);
        if (wait == Wait::TimedOut)
            log_(LogLevel::Warning, "modbus: " + peer_ + ": dropped: it took no reply within " +
                                        millisecondsText(limits_.requestTimeout));
        if (wait != Wait::Ready)
            return false;
    }
    return true;
}
