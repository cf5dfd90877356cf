// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_EXCHANGE_EXCHANGE_OBSERVER_H
#define JETTER_HOSTCORE_EXCHANGE_EXCHANGE_OBSERVER_H

// Something that watches the exchange loop from the side: jetter-soak's checker, the repeater
// of writes and once-reads, the gateway's value cache and write tracker. The loop calls it on
// its own thread; nothing here may call back into the loop.

#include <QByteArray>

#include "hostcore/exchange/line_state.h"
#include "hostcore/tags/tag_value.h"
#include "jetter/records.h"

class ExchangeObserver {
public:
    virtual ~ExchangeObserver() = default;

    // The request the driver handed out, before it goes on the link.
    virtual void sending(const RequestFrame &) {}
    // Just before DataCom: with answered(), it brackets the call, so that a watcher can keep
    // other threads' list changes out of it.
    virtual void replyComing() {}
    // The bytes that came back and the driver's result record, right after DataCom and before
    // the loop handles the callback's reports.
    virtual void answered(const QByteArray &, const VarInfo &) {}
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
    // A cycle ended: every tag was finished once since it began; it has been reported.
    virtual void cycleEnded() {}
};

#endif
