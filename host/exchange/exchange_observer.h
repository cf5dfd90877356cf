// SPDX-License-Identifier: MIT
#ifndef JETTER_HOST_EXCHANGE_EXCHANGE_OBSERVER_H
#define JETTER_HOST_EXCHANGE_EXCHANGE_OBSERVER_H

// Something that watches the exchange loop from the side: jetter-soak's checker, the repeater
// of writes and once-reads. The loop calls it on its own thread; nothing here may call back
// into the loop.

#include <QByteArray>

#include "jetter/records.h"

class ExchangeObserver {
public:
    virtual ~ExchangeObserver() = default;

    // The request the driver handed out, before it goes on the link.
    virtual void sending(const RequestFrame &) {}
    // The bytes that came back and the driver's result record, right after DataCom and before
    // the loop handles the callback's reports.
    virtual void answered(const QByteArray &, const VarInfo &) {}
    // A cycle ended: every tag was finished once since it began; it has been reported.
    virtual void cycleEnded() {}
};

#endif
