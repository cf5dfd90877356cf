// SPDX-License-Identifier: MIT
#ifndef JETTER_JETTER_OBJECT_H
#define JETTER_JETTER_OBJECT_H

// The driver object. The library holds exactly one, built when it is loaded and destroyed
// when it is unloaded; every export works on that one. Its members and their order are
// part of the binary interface: a host may lay the object out from its own declaration
// and run the exported constructor on it.

#include <QList>
#include <QMutex>

#include <atomic>
#include <cstdint>

#include "jetter/records.h"

class Jetter {
public:
    static constexpr int kBitTypeCount = 3;     // data types 0 to 2
    static constexpr int kWordTypeCount = 6;    // data types 3 to 8
    static constexpr int kBitElements = 2500;   // elements of each bit image, one byte each
    static constexpr int kWordElements = 5000;  // elements of each word image, 32 bits each
    static constexpr int kNoKindInFlight = 100; // kindInFlight before the first pick

    JETTER_EXPORT Jetter();
    ~Jetter();
    Jetter(const Jetter &) = delete;
    Jetter &operator=(const Jetter &) = delete;

    // Members read without a lock (comInfo, callback, lastFailed) are atomics of the same
    // size and place as the plain pointer or byte a host declares.
    std::atomic<ComInfo *> comInfo;
    QList<VarInfo *> readVarList;         // cyclic reads; the head moves to the end
    QList<VarInfo *> writeVarList;        // writes; the head is the write in flight
    QList<VarInfo *> onceReadVarList;     // once-reads; the head is the read in flight
    QList<RequestFrame *> requestQueue;   // built requests; the head is in flight
    std::atomic<JetterCallback> callback; // reports finished once-reads
    std::atomic<std::int32_t> callbackContext;

    // Lock order: listMutex, then imageMutex; never the other way round. Neither is
    // recursive.
    QMutex listMutex;  // the three lists and the result code
    QMutex imageMutex; // the register image

    VarInfo resultVar; // returned by DataCom; spare holds the result code
    std::int32_t kindInFlight;
    std::int32_t writeStreak;
    std::int32_t onceReadStreak;
    std::int32_t cycleCount;
    std::atomic<bool> lastFailed;

    // The local register image, indexed by controller address.
    std::uint8_t bitImage[kBitTypeCount][kBitElements];    // one byte per bit, 0 or 1
    std::int32_t wordImage[kWordTypeCount][kWordElements]; // one value per word
};

#endif
