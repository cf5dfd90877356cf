/*
 * Opens a TCP connection and leaves sending and reading to DescriptorLink. open resolves the host,
 * passes the addresses to connectTo one by one until a socket connects, and gives that socket to
 * adopt, which owns it from then on.
 */
#include "tcp_link.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// A gateway that does not accept a connection within this time is taken as unreachable.
constexpr auto kConnectTimeout = std::chrono::seconds(2);

QString errorText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// Connects one address without blocking longer than the timeout; the socket, or -1.
int connectTo(const addrinfo &address, QString &error)
{
    // Non-blocking from the start, so connect returns at once and the wait below sets the limit.
    const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                          address.ai_protocol);
    if (fd < 0) {
        error = errorText(errno);
        return -1;
    }
    if (connect(fd, address.ai_addr, address.ai_addrlen) != 0 && errno != EINPROGRESS) {
        // The text is taken before close, which may change errno.
        error = errorText(errno);
        close(fd);
        return -1;
    }
    const WaitOutcome wait = waitWritable(fd, Clock::now() + kConnectTimeout);
    int failure = 0;
    socklen_t size = sizeof failure;
    // Writable only means that the attempt is over; SO_ERROR tells how it ended, with 0 for a
    // connection. It is asked only after a Ready wait.
    if (wait != WaitOutcome::Ready || getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0 ||
        failure != 0) {
        error = wait == WaitOutcome::TimedOut      ? QStringLiteral("no answer within 2 s")
                : wait == WaitOutcome::Interrupted ? QStringLiteral("interrupted")
                                                   : errorText(failure);
        close(fd);
        return -1;
    }
    // Frames are small and each waits for its reply: send them at once.
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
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
    // Addresses are tried in the resolver's order, each with its own timeout, so two silent ones
    // take about 4 s. `reason` is overwritten each time: the message names the last failure.
    for (const addrinfo *address = addresses; address != nullptr && fd < 0;
         address = address->ai_next)
        fd = connectTo(*address, reason);
    freeaddrinfo(addresses);
    if (fd < 0) {
        error = QStringLiteral("cannot connect to %1:%2: %3").arg(host_).arg(port_).arg(reason);
        return false;
    }
    adopt(fd);
    return true;
}
