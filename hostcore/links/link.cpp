// SPDX-License-Identifier: MIT
#include "hostcore/links/link.h"

#include <algorithm>

// Collects input through readSome until it reports anything but data, moving the deadline while
// bytes keep coming.
ReadOutcome listenUntilQuiet(Link &link, QByteArray &dropped, Clock::time_point listenUntil,
                             Clock::duration quiet, QString &error)
{
    Clock::time_point until = listenUntil;
    ReadOutcome outcome;
    while ((outcome = link.readSome(dropped, until, error)) == ReadOutcome::Data) {
        // With 5 ms of quiet, a byte 2 ms before the end moves it 3 ms later; it never moves
        // earlier.
        if (quiet > Clock::duration::zero())
            until = std::max(until, Clock::now() + quiet);
    }
    return outcome;
}
