// SPDX-License-Identifier: MIT
#include "hostcore/links/descriptor_link.h"

#include <unistd.h>

#include "hostcore/links/system_error.h"

namespace {
// A write that cannot get rid of its bytes for this long has a link that no longer moves.
constexpr auto kSendTimeout = std::chrono::seconds(2);

QString systemError(const char *what)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(what), errnoText(errno));
}
} // namespace

ReadOutcome DescriptorLink::dropStrayInput(QByteArray &dropped, Clock::time_point listenUntil,
                                           Clock::duration quiet, QString &error)
{
    // What is there comes at once; with the listening's end already past, nothing more.
    return listenUntilQuiet(*this, dropped, listenUntil, quiet, error);
}

bool DescriptorLink::send(const QByteArray &frame, QString &error)
{
    const char *bytes = frame.constData();
    auto left = static_cast<std::size_t>(frame.size());
    // One deadline for the whole frame: a link that takes a few bytes at a time does not get a
    // fresh wait for each part.
    const Clock::time_point deadline = Clock::now() + kSendTimeout;
    while (left > 0 && fd_.isOpen()) {
        // May take only part of the frame: with 10 of 24 bytes sent, the next round starts at the
        // eleventh with 14 left.
        const ssize_t sent = ::write(fd_.get(), bytes, left);
        if (sent > 0) {
            bytes += sent;
            left -= static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && !wouldBlock(errno)) {
            error = systemError("send failed");
            fd_.close();
            return false;
        }
        // A timeout and an interruption both end here. Part of the frame may already be out, so
        // the link is closed rather than left open in the middle of a frame.
        if (waitWritable(fd_.get(), deadline) != WaitOutcome::Ready) {
            error = QStringLiteral("send did not finish");
            fd_.close();
            return false;
        }
    }
    // Reached with a closed descriptor only when it was closed on entry, since each failure in the
    // loop returns by itself. An error text the caller already had is kept.
    if (!fd_.isOpen() && error.isEmpty())
        error = QStringLiteral("not connected");
    return fd_.isOpen();
}

ReadOutcome DescriptorLink::readSome(QByteArray &reply, Clock::time_point deadline, QString &error)
{
    // Goes round again only when the wait reported input but the read found none; the deadline
    // stays the same, so the repeat adds no time.
    for (;;) {
        if (!fd_.isOpen()) {
            error = QStringLiteral("not connected");
            return ReadOutcome::Lost;
        }
        const WaitOutcome wait = waitReadable(fd_.get(), deadline);
        if (wait == WaitOutcome::TimedOut)
            return ReadOutcome::TimedOut;
        if (wait == WaitOutcome::Interrupted)
            return ReadOutcome::Interrupted;
        char buffer[kReadChunk];
        const ssize_t got = ::read(fd_.get(), buffer, sizeof buffer);
        if (got > 0) {
            reply.append(buffer, static_cast<int>(got));
            return ReadOutcome::Data;
        }
        if (got < 0 && wouldBlock(errno))
            continue;
        // The text is made before the close, which could change errno. A read of 0 bytes sets no
        // errno and means the end of the stream.
        error = got == 0 ? QStringLiteral("closed by the other side") : systemError("read failed");
        fd_.close();
        return ReadOutcome::Lost;
    }
}
