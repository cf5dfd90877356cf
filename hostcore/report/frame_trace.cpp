// SPDX-License-Identifier: MIT
#include "hostcore/report/frame_trace.h"

#include <QTime>

#include "hostcore/driverapi/result_codes.h"
#include "hostcore/report/text_report.h"

// Writes trace lines to a stream: each event method builds its text, with bytes shown through
// hexBytes, and hands it to line(), which puts the local time in front and writes it.
QString hexBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

FrameTrace::~FrameTrace()
{
    // A stream that is not owned stays open for its owner; only its buffer is written out.
    if (owned_)
        std::fclose(out_);
    else
        std::fflush(out_);
}

void FrameTrace::line(const QString &text)
{
    const QString time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    std::fprintf(out_, "%s %s\n", time.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    // Flushed line by line, so the events so far have left the buffer even if the process dies.
    std::fflush(out_);
}

void FrameTrace::sent(const QByteArray &frame, const VariableLabel &variable)
{
    line(QStringLiteral("send   %1  %2  %3")
             .arg(frame.size())
             .arg(hexBytes(frame), variableText(variable, false)));
}

void FrameTrace::replied(const QByteArray &reply, int expectedLength, int code)
{
    // An empty reply leaves out the hex and the two spaces after it, giving "0/7  -> 0 retry".
    const QString bytes = reply.isEmpty() ? QString() : hexBytes(reply) + QStringLiteral("  ");
    line(QStringLiteral("reply  %1/%2  %3-> %4")
             .arg(reply.size())
             .arg(expectedLength)
             .arg(bytes, describeResult(code)));
}

void FrameTrace::lateBytesDropped(const QByteArray &bytes)
{
    line(QStringLiteral("late   %1  %2  dropped before the next frame")
             .arg(bytes.size())
             .arg(hexBytes(bytes)));
}

void FrameTrace::note(const QString &text)
{
    line(QStringLiteral("note   %1").arg(text));
}
