// SPDX-License-Identifier: MIT
#include "gateway/modbus/modbus_server.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace {
// Connections the system holds for the acceptor.
constexpr int kBacklog = 64;
// Out of descriptors or memory: the pause before the next accept.
constexpr std::chrono::milliseconds kAcceptBackOff{100};
// Replies the system holds for a client that reads slowly, beyond the one the server holds.
constexpr int kSendBuffer = 64 * 1024;

// Drops the fraction: a setting of 1500.7 gives 1500 ms.
std::chrono::milliseconds millisecondsOf(double ms)
{
    return std::chrono::milliseconds(static_cast<long>(ms));
}

// Reads errno, so it must run before another call can change it: start() builds its text first and
// calls closeAll() afterwards.
std::string systemError(const std::string &what)
{
    return what + ": " + std::strerror(errno);
}

// Errors of one connection that went before it was accepted: the next may be good.
bool isConnectionError(int error)
{
    // For these acceptFrom() goes straight on to the next waiting connection. A shortage of
    // descriptors or memory must stay out of the list, since the loop would then retry without a
    // pause instead of backing off.
    switch (error) {
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case EPERM:
    case ENETDOWN:
    case ENETUNREACH:
    case EHOSTDOWN:
    case EHOSTUNREACH:
    case ENONET:
    case ENOPROTOOPT:
    case EOPNOTSUPP:
        return true;
    default:
        return false;
    }
}

// Whether the client has closed its side (its thread has not seen it yet).
bool peerHasClosed(int fd)
{
    // The timeout of 0 makes this a look, not a wait, so the acceptor is not held up. POLLRDHUP is
    // set even while bytes the client sent earlier are still unread.
    pollfd waitFor{fd, POLLRDHUP, 0};
    return ::poll(&waitFor, 1, 0) > 0 && (waitFor.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

std::string secondsText(std::chrono::steady_clock::duration duration)
{
    // Whole tenths, cut and not rounded: 12380 ms gives 123 tenths and the text "12.3 s".
    const long tenths = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(duration).count() / 100);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}
} // namespace

ModbusServer::ModbusServer(const ModbusSettings &settings, const ModbusRequests &requests, Log log)
    : settings_(settings), requests_(requests), log_(std::move(log))
{
}

ModbusServer::~ModbusServer()
{
    stop();
}

// The thread starts last, because acceptLoop() copies the two eventfds and the listening sockets
// into its poll set once, at its beginning. A failure before that closes whatever was opened, so
// no descriptor stays behind.
bool ModbusServer::start(std::string &error)
{
    const std::vector<ListenAddress> addresses =
        resolveListen(settings_.listen, settings_.port, error);
    if (addresses.empty()) {
        error = "modbus listen: " + error;
        return false;
    }
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    reapFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0 || reapFd_ < 0) {
        error = systemError("modbus eventfd");
        closeAll();
        return false;
    }
    if (!listenOn(addresses, error)) {
        closeAll();
        return false;
    }
    acceptor_ = std::thread([this] { acceptLoop(); });
    return true;
}

bool ModbusServer::listenOn(const std::vector<ListenAddress> &addresses, std::string &error)
{
    // With port 0 the system picks a port for the first address; the others take the same.
    int port = settings_.port;
    // A copy of each address, because the port is written into it before the bind.
    for (ListenAddress address : addresses) {
        auto *ip = reinterpret_cast<sockaddr *>(&address.address);
        if (ip->sa_family == AF_INET6)
            reinterpret_cast<sockaddr_in6 *>(ip)->sin6_port =
                htons(static_cast<std::uint16_t>(port));
        else
            reinterpret_cast<sockaddr_in *>(ip)->sin_port = htons(static_cast<std::uint16_t>(port));
        const std::string where = "modbus " + addressText(ip, true);
        const int fd = ::socket(ip->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            error = systemError(where);
            return false;
        }
        // Kept before the bind is tried, so that closeAll() in start() also closes a socket whose
        // bind or listen failed.
        listenFds_.push_back(fd);
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // "::" is then IPv6 only, so that "0.0.0.0" can be bound beside it.
        if (ip->sa_family == AF_INET6)
            ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &yes, sizeof yes);
        if (::bind(fd, ip, address.length) != 0 || ::listen(fd, kBacklog) != 0) {
            error = systemError(where);
            return false;
        }
        // Reads back the port really bound. With port 0 and a first address that got 40001, the
        // next address is bound to 40001 too; with a fixed port the value stays the same.
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length);
        port = bound.ss_family == AF_INET6
                   ? ntohs(reinterpret_cast<sockaddr_in6 *>(&bound)->sin6_port)
                   : ntohs(reinterpret_cast<sockaddr_in *>(&bound)->sin_port);
    }
    port_ = port;
    return true;
}

// The order matters: signal, join the acceptor, join the clients, then close. Once the acceptor
// has ended nobody else changes clients_, and the eventfds must outlive the threads that poll or
// write them. A second call finds no descriptors, no joinable thread and an empty list, and does
// nothing.
void ModbusServer::stop()
{
    if (stopFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stopFd_, &one, sizeof one);
    }
    if (acceptor_.joinable())
        acceptor_.join();
    for (const std::unique_ptr<Client> &client : clients_) {
        // The socket is closed only after the join, so its number cannot be reused while the
        // client's thread still works with it.
        client->thread.join();
        ::close(client->fd);
    }
    clients_.clear();
    closeAll();
}

// Sets both eventfds back to -1 and empties the list, which makes a repeated call harmless.
void ModbusServer::closeAll()
{
    for (const int fd : listenFds_)
        ::close(fd);
    listenFds_.clear();
    for (int *fd : {&stopFd_, &reapFd_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

// Entries 0 and 1 of the poll set are the stop and reap eventfds, the listening sockets follow
// from index 2. The loop ends on a stop signal or on a poll error other than EINTR.
void ModbusServer::acceptLoop()
{
    std::vector<pollfd> fds = {{stopFd_, POLLIN, 0}, {reapFd_, POLLIN, 0}};
    for (const int fd : listenFds_)
        fds.push_back({fd, POLLIN, 0});
    Clock::time_point resume{};
    for (;;) {
        // During the pause the listening sockets are not watched. A connection left in the backlog
        // keeps its socket readable, so poll would otherwise return at once, again and again. Stop
        // and reap signals still get through.
        const bool backingOff = Clock::now() < resume;
        for (std::size_t i = 2; i < fds.size(); ++i)
            fds[i].events = backingOff ? 0 : POLLIN;
        const int timeout =
            backingOff
                ? static_cast<int>(
                      std::chrono::ceil<std::chrono::milliseconds>(resume - Clock::now()).count())
                : -1;
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            return;
        // The stop eventfd is not read here, so it stays readable for the client threads, which
        // were given the same descriptor.
        if (fds[0].revents != 0)
            return;
        // One read resets the counter however many clients have ended since the last one;
        // reapFinished() looks at the whole list, so no end is missed.
        if (fds[1].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(reapFd_, &count, sizeof count);
            reapFinished();
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            // One failed accept pauses all listening sockets, since they draw on the same
            // descriptors and memory.
            if (fds[i].revents != 0 && !acceptFrom(fds[i].fd)) {
                resume = Clock::now() + kAcceptBackOff;
                break;
            }
        }
    }
}

// Accepts until the backlog is empty. True means that nothing is waiting any more, false makes
// acceptLoop() pause.
bool ModbusServer::acceptFrom(int listenFd)
{
    for (;;) {
        sockaddr_storage peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr *>(&peer), &length,
                                 SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        if (fd < 0 && isConnectionError(errno))
            continue;
        std::string leftOut;
        if (fd < 0) {
            // EMFILE, ENFILE, ENOBUFS, ENOMEM: the connection waits in the backlog.
            if (outOfResources_.due(Clock::now(), leftOut))
                log_(LogLevel::Warning, systemError("modbus: cannot accept a client") +
                                            "; trying again every 100 ms, serving the "
                                            "connected clients meanwhile" +
                                            leftOut);
            return false;
        }
        const std::string name = addressText(reinterpret_cast<sockaddr *>(&peer), true);
        // Clients may have ended since the last poll; joining them now frees their places before
        // the limit is checked.
        reapFinished();
        // makeRoom() runs only at the limit. With maxClients at 8 and 8 connected, the ninth gets
        // in only if one of the eight is shut down for it.
        if (connected() >= static_cast<std::size_t>(settings_.maxClients) && !makeRoom(name)) {
            if (turnedAway_.due(Clock::now(), leftOut))
                log_(LogLevel::Warning,
                     "modbus: " + name + " turned away: " + std::to_string(settings_.maxClients) +
                         " clients are connected, none idle for more than " +
                         std::to_string(static_cast<long>(settings_.evictIdleMs)) + " ms" +
                         leftOut);
            ::close(fd);
            continue;
        }
        startClient(fd, name);
    }
}

// Takes over fd: it is closed here if no thread can be had, otherwise by reapFinished() or stop()
// after the thread's join.
void ModbusServer::startClient(int fd, const std::string &peer)
{
    // Without TCP_NODELAY the system may hold back a small reply until earlier data is
    // acknowledged.
    const int yes = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
    const ConnectionLimits limits{millisecondsOf(settings_.idleTimeoutMs),
                                  millisecondsOf(settings_.requestTimeoutMs)};
    auto client = std::make_unique<Client>();
    client->fd = fd;
    client->connection =
        std::make_unique<ModbusConnection>(fd, peer, requests_, limits, stopFd_, log_);
    // The thread refers to the Client object on the heap, which stays where it is when the
    // unique_ptr moves into clients_ below.
    Client &started = *client;
    try {
        started.thread = std::thread([this, &started] {
            started.connection->run();
            // Set before the signal, so that the acceptor, woken by it, finds the client finished.
            started.finished = true;
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t written = ::write(reapFd_, &one, sizeof one);
        });
    } catch (const std::system_error &error) {
        std::string leftOut;
        if (outOfResources_.due(Clock::now(), leftOut))
            log_(LogLevel::Warning,
                 "modbus: " + peer + " turned away: no thread for it: " + error.what() + leftOut);
        ::close(fd);
        return;
    }
    // Adding it after the thread has started is no race: clients_ is walked by the acceptor's own
    // thread, so even a client that ends at once is joined by a later reapFinished().
    clients_.push_back(std::move(client));
    clientCount_ = static_cast<int>(clients_.size());
}

// Picks one client to shut down. The first one found whose peer has closed is taken at once, even
// if another has been idle longer; true means that a place is free.
bool ModbusServer::makeRoom(const std::string &peer)
{
    const Clock::time_point now = Clock::now();
    Client *longest = nullptr;
    Clock::duration longestIdle{};
    for (const std::unique_ptr<Client> &client : clients_) {
        // Such a client has already given up its place in connected(); picking it again would let
        // in two clients for one.
        if (client->closing || client->finished)
            continue;
        // A connection that reports no idle time is left alone.
        const std::optional<Clock::duration> idle = client->connection->idleFor(now);
        if (!idle)
            continue;
        // A client that has gone: its thread is about to see it.
        if (peerHasClosed(client->fd)) {
            ::shutdown(client->fd, SHUT_RDWR);
            client->closing = true;
            return true;
        }
        if (longest == nullptr || *idle > longestIdle) {
            longest = client.get();
            longestIdle = *idle;
        }
    }
    // Exactly the limit is not enough: with evictIdleMs at 60000, a client idle for 60 s stays.
    // The socket is only shut down, not closed, because its thread still uses it and closing is
    // left to the reaping.
    if (longest == nullptr || longestIdle <= millisecondsOf(settings_.evictIdleMs))
        return false;
    ::shutdown(longest->fd, SHUT_RDWR);
    longest->closing = true;
    log_(LogLevel::Info, "modbus: " + longest->connection->peer() + ": closed after " +
                             secondsText(longestIdle) + " idle to make room for " + peer);
    return true;
}

// Leaves out clients that were shut down but not yet joined, so for a moment more threads than
// maxClients can exist.
std::size_t ModbusServer::connected() const
{
    std::size_t count = 0;
    for (const std::unique_ptr<Client> &client : clients_) {
        if (!client->closing && !client->finished)
            ++count;
    }
    return count;
}

// The join is short, since finished is set when run() has returned and only the signal is left to
// do.
void ModbusServer::reapFinished()
{
    for (auto it = clients_.begin(); it != clients_.end();) {
        if ((*it)->finished) {
            (*it)->thread.join();
            ::close((*it)->fd);
            it = clients_.erase(it);
        } else {
            ++it;
        }
    }
    clientCount_ = static_cast<int>(clients_.size());
}
