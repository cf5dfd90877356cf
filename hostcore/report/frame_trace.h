// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_REPORT_FRAME_TRACE_H
#define JETTER_HOSTCORE_REPORT_FRAME_TRACE_H

// --trace: every frame and reply as a timestamped hex dump, with the result code the driver
// gave the reply.
//
//     10:15:02.114 send   7  DA 51 00 01 F4 20 DB  speed (data type 3 at 500)
//     10:15:02.115 reply  7/7  DA 51 00 04 D2 01 DB  -> 1 good
//     10:15:02.368 reply  0/7  -> 0 retry
//     10:15:02.390 late   3  01 02 03  dropped before the next frame

#include <QByteArray>
#include <QString>

#include <cstdio>

#include "hostcore/report/host_report.h"

class FrameTrace {
public:
    // Writes to `out`; closes it at the end when `owned`.
    FrameTrace(std::FILE *out, bool owned) : out_(out), owned_(owned) {}
    ~FrameTrace();
    FrameTrace(const FrameTrace &) = delete;
    FrameTrace &operator=(const FrameTrace &) = delete;

    void sent(const QByteArray &frame, const VariableLabel &variable);
    void replied(const QByteArray &reply, int expectedLength, int code);
    void lateBytesDropped(const QByteArray &bytes);
    void note(const QString &text);

private:
    void line(const QString &text);

    std::FILE *out_;
    bool owned_;
};

QString hexBytes(const QByteArray &bytes);

#endif
