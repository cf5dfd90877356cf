/*
 * Moves bytes over one file descriptor that the link owns, with fd_ below 0 meaning no connection.
 * Reads and writes go on until the descriptor would block, then wait against a deadline, so it has
 * to be non-blocking. A failure closes it, and later calls find the link lost until adopt() hands
 * over a new descriptor.
 */
#include "links/descriptor_link.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {
// Bytes taken from the descriptor in one read: more than any reply the driver expects.
constexpr std::size_t kChunk = 4096;

// A write that cannot get rid of its bytes for this long has a link that no longer moves.
constexpr auto kSendTimeout = std::chrono::seconds(2);

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what),
                                        QString::fromLocal8Bit(std::strerror(errno)));
}

bool wouldBlock()
{
    // An interrupted call counts as one to try again, not as a lost link.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}
} // namespace

DescriptorLink::~DescriptorLink()
{
    close();
}

void DescriptorLink::adopt(int fd)
{
    // The old descriptor is closed first, so fd must not be the one already held.
    close();
    fd_ = fd;
}

void DescriptorLink::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

QByteArray DescriptorLink::takeStaleInput()
{
    QByteArray stale;
    char buffer[kChunk];
    while (fd_ >= 0) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got > 0) {
            stale.append(buffer, static_cast<int>(got));
            continue;
        }
        if (got < 0 && wouldBlock())
            break;
        close(); // end of stream or an error: lost, the next send reopens
    }
    return stale;
}

bool DescriptorLink::send(const QByteArray &frame, QString &error)
{
    const char *bytes = frame.constData();
    auto left = static_cast<std::size_t>(frame.size());
    // One deadline covers the whole frame; a partial write does not extend it.
    const Clock::time_point deadline = Clock::now() + kSendTimeout;
    while (left > 0 && fd_ >= 0) {
        const ssize_t sent = ::write(fd_, bytes, left);
        if (sent > 0) {
            // A write may take only part: 5 of 12 bytes leave 7, sent from the sixth byte on.
            bytes += sent;
            left -= static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && !wouldBlock()) {
            // The message is built before close(), which could change errno.
            error = systemError("send failed");
            close();
            return false;
        }
        // An interrupted wait also ends here: the frame may be half sent, so the connection is
        // given up with it.
        if (waitWritable(fd_, deadline) != WaitOutcome::Ready) {
            error = QStringLiteral("send did not finish");
            close();
            return false;
        }
    }
    if (fd_ < 0 && error.isEmpty())
        error = QStringLiteral("not connected");
    return fd_ >= 0;
}

ReadOutcome DescriptorLink::readSome(QByteArray &reply, Clock::time_point deadline, QString &error)
{
    for (;;) {
        if (fd_ < 0) {
            error = QStringLiteral("not connected");
            return ReadOutcome::Lost;
        }
        const WaitOutcome wait = waitReadable(fd_, deadline);
        if (wait == WaitOutcome::TimedOut)
            return ReadOutcome::TimedOut;
        if (wait == WaitOutcome::Interrupted)
            return ReadOutcome::Interrupted;
        char buffer[kChunk];
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got > 0) {
            reply.append(buffer, static_cast<int>(got));
            return ReadOutcome::Data;
        }
        // Nothing to read after all: wait again, still against the caller's deadline.
        if (got < 0 && wouldBlock())
            continue;
        // A read of 0 bytes is the end of the stream and sets no errno, so it gets its own text.
        error = got == 0 ? QStringLiteral("closed by the other side") : systemError("read failed");
        close();
        return ReadOutcome::Lost;
    }
}
