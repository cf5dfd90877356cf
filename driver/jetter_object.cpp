// SPDX-License-Identifier: MIT
#include "jetter/jetter_object.h"

#include <QtAlgorithms>

#include "core/exchange_state.h"

Jetter::Jetter()
    : comInfo(nullptr), callback(nullptr), callbackContext(0), listMutex(QMutex::NonRecursive),
      imageMutex(QMutex::NonRecursive), kindInFlight(kNoKindInFlight), writeStreak(0),
      onceReadStreak(0), cycleCount(0), lastFailed(false), bitImage(), wordImage()
{
    // A new object starts without exchange state, even where an old one lived. Touching
    // the registry here also builds it before the library's instance, so it outlives it.
    forgetExchangeState(*this);
}

// The queue and the lists own their records; the host's ComInfo is left alone.
Jetter::~Jetter()
{
    forgetExchangeState(*this);
    qDeleteAll(requestQueue);
    qDeleteAll(onceReadVarList);
    qDeleteAll(writeVarList);
    qDeleteAll(readVarList);
}
