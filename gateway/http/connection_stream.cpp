// SPDX-License-Identifier: MIT
#include "gateway/http/connection_stream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "gateway/modbus/listen_addresses.h"

namespace {
// Carries one client's bytes between a non-blocking socket, plain or TLS, and cpp-httplib.
// receiveSome and sendSome make a single try and report an Io; handshake, fill and write repeat
// the try and let waitFor poll in between, until it succeeds, time runs out or the stop comes. The
// expected order is handshake once, then waitForRequest and beginRequest before the reads of each
// request. `failed_` is never reset: once set, reads and writes return -1 and the TLS close notify
// is left out.
void endpoint(int fd, bool remote, std::string &ip, int &port)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    const int got = remote ? getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length)
                           : getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    // On failure `ip` and `port` keep what the caller put in them.
    if (got != 0)
        return;
    ip = addressText(reinterpret_cast<const sockaddr *>(&address), false);
    // An address in brackets is handed on bare, "[::1]" as "::1".
    if (ip.size() > 2 && ip.front() == '[')
        ip = ip.substr(1, ip.size() - 2);
    port = address.ss_family == AF_INET6
               ? ntohs(reinterpret_cast<const sockaddr_in6 *>(&address)->sin6_port)
               : ntohs(reinterpret_cast<const sockaddr_in *>(&address)->sin_port);
}
} // namespace

ConnectionStream::Io ConnectionStream::tlsOutcome(SSL *ssl, int got)
{
    // SSL_accept, SSL_read_ex and SSL_write_ex all return 1 on success, so one test serves the
    // three. SSL_get_error must follow the failed call directly, on the same thread, as it also
    // looks at OpenSSL's error queue.
    if (got == 1)
        return Io::Done;
    const int error = SSL_get_error(ssl, got);
    return error == SSL_ERROR_WANT_READ    ? Io::WantRead
           : error == SSL_ERROR_WANT_WRITE ? Io::WantWrite
                                           : Io::Closed;
}

ConnectionStream::ConnectionStream(int fd, SSL *ssl, int stopFd, const HttpConnectionLimits &limits)
    : fd_(fd), ssl_(ssl), stopFd_(stopFd), limits_(limits)
{
    // Without O_NONBLOCK an OpenSSL call could block inside the socket, out of reach of the
    // deadlines and the stop.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    if (ssl_ != nullptr)
        SSL_set_fd(ssl_, fd_);
}

ConnectionStream::~ConnectionStream()
{
    if (ssl_ != nullptr) {
        // OpenSSL forbids SSL_shutdown after a fatal error on the connection. The descriptor is
        // not closed here, only the SSL object is freed.
        if (!failed_)
            SSL_shutdown(ssl_); // the close notify, without waiting for the peer's
        SSL_free(ssl_);
    }
}

bool ConnectionStream::handshake()
{
    if (ssl_ == nullptr)
        return true;
    // One deadline for the whole handshake; further round trips don't extend it.
    const Clock::time_point until = Clock::now() + limits_.requestTimeout;
    for (;;) {
        const Io want = tlsOutcome(ssl_, SSL_accept(ssl_));
        if (want == Io::Done)
            return true;
        if (want == Io::Closed || !waitFor(want, until)) {
            failed_ = true;
            return false;
        }
    }
}

bool ConnectionStream::waitForRequest()
{
    // Bytes of the next request may already be here, in the buffer or decrypted inside OpenSSL.
    // Polling the socket would not show them, and the wait could run into the idle timeout.
    if (begin_ < end_ || (ssl_ != nullptr && SSL_pending(ssl_) > 0))
        return true;
    deadline_ = Clock::time_point::max();
    requestBytes_ = 0;
    return fill(Clock::now() + limits_.idleTimeout);
}

void ConnectionStream::beginRequest()
{
    // Bytes are counted when read() hands them out, not when they arrive, so those buffered ahead
    // count towards the request that reads them.
    deadline_ = Clock::now() + limits_.requestTimeout;
    requestBytes_ = 0;
}

bool ConnectionStream::is_readable() const
{
    // The earlier of the two times is never in the future, so this is a poll without waiting.
    return begin_ < end_ || waitFor(Io::WantRead, std::min(deadline_, Clock::now()));
}

bool ConnectionStream::is_writable() const
{
    return !failed_ && waitFor(Io::WantWrite, Clock::now() + limits_.writeTimeout);
}

ssize_t ConnectionStream::read(char *ptr, std::size_t size)
{
    if (failed_ || requestBytes_ >= limits_.maxRequestBytes)
        return -1;
    // Cuts the read to what the request may still take: with a limit of 65536 and 65000 read, a
    // call for 4096 bytes gets at most 536. The next call then fails.
    size = std::min(size, limits_.maxRequestBytes - requestBytes_);
    // Only an empty buffer may be refilled, because fill() starts it over and would drop unread
    // bytes.
    if (begin_ == end_ && !fill(deadline_))
        return -1;
    const std::size_t n = std::min(size, end_ - begin_);
    std::memcpy(ptr, buffer_ + begin_, n);
    begin_ += n;
    requestBytes_ += n;
    return static_cast<ssize_t>(n);
}

ssize_t ConnectionStream::write(const char *ptr, std::size_t size)
{
    std::size_t written = 0;
    while (!failed_ && written < size) {
        std::size_t moved = 0;
        const Io io = sendSome(ptr + written, size - written, moved);
        written += moved;
        // The timeout starts anew for each wait, so it bounds a stall and not the whole write; a
        // slow client that keeps taking bytes is served to the end. TLS may ask to read here,
        // hence `io` and not a fixed direction.
        if (io == Io::Closed ||
            (io != Io::Done && !waitFor(io, Clock::now() + limits_.writeTimeout)))
            failed_ = true;
    }
    // All or nothing: a partial write is reported as -1.
    return failed_ ? -1 : static_cast<ssize_t>(written);
}

void ConnectionStream::get_remote_ip_and_port(std::string &ip, int &port) const
{
    endpoint(fd_, true, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string &ip, int &port) const
{
    endpoint(fd_, false, ip, port);
}

ConnectionStream::Io ConnectionStream::receiveSome(char *ptr, std::size_t size, std::size_t &moved)
{
    moved = 0;
    if (ssl_ != nullptr) {
        return tlsOutcome(ssl_, SSL_read_ex(ssl_, ptr, size, &moved));
    }
    const ssize_t got = recv(fd_, ptr, size, MSG_DONTWAIT);
    if (got > 0) {
        moved = static_cast<std::size_t>(got);
        return Io::Done;
    }
    // A result of 0 means the peer has closed its side. An interrupted call counts as not ready
    // yet and is tried again after the wait.
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? Io::WantRead
                                                                                  : Io::Closed;
}

ConnectionStream::Io ConnectionStream::sendSome(const char *ptr, std::size_t size,
                                                std::size_t &moved)
{
    moved = 0;
    if (ssl_ != nullptr) {
        return tlsOutcome(ssl_, SSL_write_ex(ssl_, ptr, size, &moved));
    }
    // Without MSG_NOSIGNAL, sending to a peer that has gone would raise SIGPIPE, which by default
    // ends the process.
    const ssize_t got = send(fd_, ptr, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (got >= 0) {
        moved = static_cast<std::size_t>(got);
        return moved > 0 ? Io::Done : Io::WantWrite;
    }
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Io::WantWrite : Io::Closed;
}

bool ConnectionStream::waitFor(Io want, Clock::time_point until) const
{
    for (;;) {
        const Clock::time_point now = Clock::now();
        // The cast rounds down, so 0.4 ms left would become 0 and the loop would spin; the added
        // millisecond prevents that.
        const auto left = until == Clock::time_point::max()
                              ? std::chrono::milliseconds(1000)
                              : std::chrono::duration_cast<std::chrono::milliseconds>(until - now) +
                                    std::chrono::milliseconds(1);
        pollfd fds[2] = {{fd_, static_cast<short>(want == Io::WantWrite ? POLLOUT : POLLIN), 0},
                         {stopFd_, POLLIN, 0}};
        const int timeout = static_cast<int>(std::clamp<long long>(left.count(), 0, 1000));
        // One poll lasts at most a second, after which the loop checks the time again. A deadline
        // already past still gets one look at the descriptors.
        const int ready = poll(fds, 2, until <= now ? 0 : timeout);
        if (ready < 0 && errno != EINTR)
            return false;
        // Checked before the socket, so the stop wins even when data is ready.
        if (fds[1].revents != 0)
            return false;
        // Errors and hang-ups count as ready too; the next receive or send then reports them.
        if (fds[0].revents != 0)
            return true;
        if (Clock::now() >= until)
            return false;
    }
}

bool ConnectionStream::fill(Clock::time_point until)
{
    begin_ = end_ = 0;
    for (;;) {
        std::size_t moved = 0;
        // Tries before it waits, since OpenSSL may hold decrypted bytes that poll does not see.
        const Io io = receiveSome(buffer_, sizeof buffer_, moved);
        if (io == Io::Done) {
            end_ = moved;
            return true;
        }
        if (io == Io::Closed || !waitFor(io, until)) {
            // A timeout or the stop does not set `failed_`, so the destructor can still send the
            // close notify; a closed connection does.
            failed_ = failed_ || io == Io::Closed;
            return false;
        }
    }
}
