// SPDX-License-Identifier: MIT
#ifndef JETTER_PARKED_REQUESTS_H
#define JETTER_PARKED_REQUESTS_H

// The request records served and kept for the next requests, so that those reuse the
// records and their frame bytes instead of allocating them again (see retireHead and
// appendParked in the request queue). Neither parking nor unparking calls Qt: a one-request
// queue is swapped whole with `single`, the other records go to a plain vector.

#include <QList>

#include <vector>

#include "jetter/records.h"

struct ParkedRequests {
    ParkedRequests() = default;
    ~ParkedRequests() { clear(); }
    ParkedRequests(const ParkedRequests &) = delete;
    ParkedRequests &operator=(const ParkedRequests &) = delete;

    // Destroys every parked record.
    void clear()
    {
        for (RequestFrame *record : records)
            delete record;
        records.clear();
        for (RequestFrame *record : single)
            delete record;
        single.clear();
    }

    int size() const { return static_cast<int>(records.size()) + single.size(); }

    // Empty, or the one record of a one-request queue with the queue's list block, swapped
    // back into an empty queue by the next one-request variable. Owned.
    QList<RequestFrame *> single;
    std::vector<RequestFrame *> records; // owned; the last one is handed out first
    // The requests of a variable of several frames, gathered before they join the queue in
    // one append. Owns nothing: its entries are stale once appended.
    QList<RequestFrame *> gathered;
};

#endif
