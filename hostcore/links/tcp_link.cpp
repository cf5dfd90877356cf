// SPDX-License-Identifier: MIT
#include "hostcore/links/tcp_link.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include "hostcore/links/system_error.h"

namespace {
// A gateway that does not accept a connection within this time is taken as unreachable.
constexpr auto kConnectTimeout = std::chrono::seconds(2);

// A send that cannot get rid of its bytes for this long has a link that no longer moves.
constexpr time_t kSendTimeoutSeconds = 2;

// Connects one address without blocking longer than the timeout; the socket, or -1.
int connectTo(const addrinfo &address, QString &error)
{
    const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          address.ai_protocol);
    if (fd < 0) {
        error = errnoText(errno);
        return -1;
    }
    if (connect(fd, address.ai_addr, address.ai_addrlen) != 0 && errno != EINPROGRESS) {
        error = errnoText(errno);
        close(fd);
        return -1;
    }
    const WaitOutcome wait = waitWritable(fd, Clock::now() + kConnectTimeout);
    int failure = 0;
    socklen_t size = sizeof failure;
    if (wait != WaitOutcome::Ready || getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0 ||
        failure != 0) {
        error = wait == WaitOutcome::TimedOut      ? QStringLiteral("no answer within 2 s")
                : wait == WaitOutcome::Interrupted ? QStringLiteral("interrupted")
                                                   : errnoText(failure);
        close(fd);
        return -1;
    }
    // Frames are small and each waits for its reply: send them at once. From here on the
    // socket blocks, each call bounded by its timeout.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const timeval sendTimeout = {kSendTimeoutSeconds, 0};
    if (setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout) != 0 ||
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        error = errnoText(errno);
        close(fd);
        return -1;
    }
    return fd;
}
} // namespace

QString TcpLink::description() const
{
    return QStringLiteral("TCP %1:%2").arg(host_).arg(port_);
}

bool TcpLink::open(QString &error)
{
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *addresses = nullptr;
    const QByteArray host = host_.toUtf8();
    const QByteArray port = QByteArray::number(port_);
    const int resolved = getaddrinfo(host.constData(), port.constData(), &hints, &addresses);
    if (resolved != 0) {
        error = QStringLiteral("cannot resolve %1: %2")
                    .arg(host_, QString::fromLocal8Bit(gai_strerror(resolved)));
        return false;
    }
    int fd = -1;
    QString reason;
    for (const addrinfo *address = addresses; address != nullptr && fd < 0;
         address = address->ai_next)
        fd = connectTo(*address, reason);
    freeaddrinfo(addresses);
    if (fd < 0) {
        error = QStringLiteral("cannot connect to %1:%2: %3").arg(host_).arg(port_).arg(reason);
        return false;
    }
    closeSocket();
    socket_.reset(fd);
    receiveTimeoutUs_ = -1;
    shutDownOnInterrupt(fd);
    return true;
}

TcpLink::~TcpLink()
{
    closeSocket();
}

void TcpLink::closeSocket()
{
    shutDownOnInterrupt(-1);
    socket_.close();
}

bool TcpLink::setReceiveTimeout(Clock::duration left)
{
    // Whole milliseconds, rounded up as for poll(), so a wait never ends early and the
    // timeout of a whole exchange stays the one already set.
    const std::int64_t wanted = std::chrono::ceil<std::chrono::milliseconds>(left).count() * 1000;
    if (wanted == receiveTimeoutUs_)
        return true;
    timeval timeout = {};
    timeout.tv_sec = static_cast<time_t>(wanted / 1000000);
    timeout.tv_usec = static_cast<suseconds_t>(wanted % 1000000);
    if (setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0)
        return false;
    receiveTimeoutUs_ = wanted;
    return true;
}

ReadOutcome TcpLink::unreadable(QString &error) const
{
    if (!isOpen()) {
        error = QStringLiteral("not connected");
        return ReadOutcome::Lost;
    }
    return ReadOutcome::Interrupted;
}

ReadOutcome TcpLink::lost(ssize_t got, int failure, QString &error)
{
    error = got == 0 ? QStringLiteral("closed by the other side")
                     : QStringLiteral("read failed: %1").arg(errnoText(failure));
    closeSocket();
    return ReadOutcome::Lost;
}

ReadOutcome TcpLink::dropStrayInput(QByteArray &dropped, Clock::time_point listenUntil,
                                    Clock::duration quiet, QString &error)
{
    // What is there already, without waiting: on the good path the one call that finds
    // nothing. A closure while the loop was idle shows here, before the frame goes out.
    char buffer[kReadChunk];
    for (;;) {
        if (!readable())
            return unreadable(error);
        const ssize_t got = recv(socket_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0)
            dropped.append(buffer, static_cast<int>(got));
        else if (got < 0 && wouldBlock(errno))
            break;
        else
            return lost(got, errno, error);
    }
    // Then, after a late reply, what comes until the listening ends; on the good path there is
    // no listening (its end is the clock's epoch) and nothing to wait for.
    if (listenUntil == Clock::time_point() && quiet <= Clock::duration::zero())
        return ReadOutcome::TimedOut;
    return listenUntilQuiet(*this, dropped, listenUntil, quiet, error);
}

bool TcpLink::send(const QByteArray &frame, QString &error)
{
    const char *bytes = frame.constData();
    auto left = static_cast<std::size_t>(frame.size());
    while (left > 0 && isOpen()) {
        const ssize_t sent = ::send(socket_.get(), bytes, left, MSG_NOSIGNAL);
        if (sent > 0) {
            bytes += sent;
            left -= static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR && !interruptRequested())
            continue;
        // The send timeout passed, an interrupt came, or the connection failed.
        error = sent < 0 && wouldBlock(errno)
                    ? QStringLiteral("send did not finish")
                    : QStringLiteral("send failed: %1").arg(errnoText(errno));
        closeSocket();
        return false;
    }
    if (!isOpen() && error.isEmpty())
        error = QStringLiteral("not connected");
    return isOpen();
}

ReadOutcome TcpLink::readSome(QByteArray &reply, Clock::time_point deadline, QString &error)
{
    for (;;) {
        if (!readable())
            return unreadable(error);
        const Clock::duration left = deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return ReadOutcome::TimedOut;
        if (!setReceiveTimeout(left)) {
            error = QStringLiteral("cannot set the receive timeout: %1").arg(errnoText(errno));
            closeSocket();
            return ReadOutcome::Lost;
        }
        char buffer[kReadChunk];
        const ssize_t got = recv(socket_.get(), buffer, sizeof buffer, 0);
        const int failure = errno;
        // An interrupt shuts the socket down, so whatever recv said, the loop is to stop.
        if (interruptRequested())
            return ReadOutcome::Interrupted;
        if (got > 0) {
            reply.append(buffer, static_cast<int>(got));
            return ReadOutcome::Data;
        }
        if (got < 0 && wouldBlock(failure))
            continue; // the timeout passed, or a signal: the deadline decides
        return lost(got, failure, error);
    }
}
