// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_EXCHANGE_OBSERVER_H
#define JETTER_HOSTCORE_EXCHANGE_EXCHANGE_OBSERVER_H

// Something that watches the exchange loop from the side: jetter-soak's checker, the repeater
// of writes and once-reads, the gateway's value cache and write tracker. The loop calls it on
// its own thread; nothing here may call back into the loop.

#include <QByteArray>

#include <cstddef>

#include "hostcore/exchange/line_state.h"
#include "hostcore/tags/tag_value.h"
#include "hostcore/work/driver_lists.h"
#include "jetter/records.h"

class ExchangeObserver {
public:
    virtual ~ExchangeObserver() = default;

    // Before the loop asks the driver for the next request: the time to hand the driver work
    // that other threads queued for the exchange thread (the gateway's writes).
    virtual void beforeRequest() {}
    // The request the driver handed out, before it goes on the link.
    virtual void sending(const RequestFrame &) {}
    // The bytes that came back and what the driver made of them (result record, code, the
    // writes and once-reads that ended, the callback's reports), right after DataCom and
    // before the loop reports it.
    virtual void answered(const QByteArray &, const ExchangeResult &) {}
    // The read of the tag at this place in the tag list finished, read well or given up; its
    // value and quality as they are now (TagPasses::live).
    virtual void tagFinished(int, const TagValue &) {}
    // The tag's quality changed without a read of it: its station fell silent, the link went
    // down or its maximum age passed.
    virtual void tagChanged(int, const TagValue &) {}
    // The link's or a station's state changed.
    virtual void lineChanged(const LineState &) {}
    // The link to the controller was lost; nothing is read until it is open again.
    virtual void linkLost() {}
    // The link was opened anew: after a loss, or closed and opened after a reply timeout.
    virtual void linkReopened() {}
    // Bytes that came outside any reply (late replies, a reply sooner than the line lets it)
    // were dropped.
    virtual void lateBytesDropped(std::size_t) {}
    // A cycle ended: every tag was finished once since it began; it has been reported.
    virtual void cycleEnded() {}
};

#endif
