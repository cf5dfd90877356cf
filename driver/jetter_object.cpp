#include "jetter/jetter_object.h"

#include <QtAlgorithms>

Jetter::Jetter()
    : comInfo(nullptr), callback(nullptr), callbackContext(0), listMutex(QMutex::NonRecursive),
      imageMutex(QMutex::NonRecursive), kindInFlight(kNoKindInFlight), writeStreak(0),
      onceReadStreak(0), cycleCount(0), lastFailed(false), bitImage(), wordImage()
{
}

// The queue and the lists own their records; the host's ComInfo is left alone.
Jetter::~Jetter()
{
    qDeleteAll(requestQueue);
    qDeleteAll(onceReadVarList);
    qDeleteAll(writeVarList);
    qDeleteAll(readVarList);
}
