// SPDX-License-Identifier: MIT
#ifndef JETTER_RECORDS_H
#define JETTER_RECORDS_H

// The records that cross the library boundary. Their field order and widths are binding:
// a host lays them out from its own declarations, so nothing may be added, removed or
// reordered. Integers are 32-bit signed; QString and QByteArray are one pointer wide.
// Every field starts at zero (or empty) in a record a host declares with these headers;
// aggregate initialisation then needs C++14 or later.

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "jetter/jetter_global.h"

// The host's settings record. The host owns it and keeps it alive while the library is
// loaded: the driver keeps a pointer to it (SetComInfo), never a copy, and a null pointer
// does not take it back. The host's own record may be longer; the driver knows these 19
// fields and touches only 7 to 19.
//
// Host fields are read afresh at each use. Driver fields are written by the driver with
// relaxed atomic 32-bit stores, mostly on the exchange thread (ComCommunication, DataCom):
// read them there between calls, or elsewhere with atomic loads. A host that changes a
// setting while other threads call the driver stores it atomically too.
struct ComInfo {
    std::int32_t hostFields[6] = {};     // 1-6: the host's; never read or written
    std::int32_t defaultStation = 0;     // 7: host: station the driver puts into the records
                                         //    it fills (the rebuild always, the others when
                                         //    field 10 is 0)
    std::int32_t retryLimit = 0;         // 8: host: failed replies in a row answered by a
                                         //    retry; the next one gives the variable up
    std::int32_t failureCount = 0;       // 9: driver: failed replies in a row of the request
                                         //    in flight; 0 after a good reply or a give-up
    std::int32_t perVariableStation = 0; // 10: host: non-zero: records keep their own station
                                         //     and a give-up purges that station's work only
    std::int32_t resetOnSet1 = 0;        // 11: driver: set to 0 by SetComInfo, nothing else
    std::int32_t expectedReplies = 0;    // 12: driver: replies the variable in flight needs,
                                         //     set when it is encoded
    std::int32_t receivedReplies = 0;    // 13: driver: good replies it has had; 0 when encoded
    std::int32_t resetOnSet2 = 0;        // 14: driver: set to 0 by SetComInfo, nothing else
    std::int32_t framing = 0;            // 15: host: non-zero length-prefixed, 0 delimited;
                                         //     read for every variable encoded
    std::int32_t checkCode = 0;          // 16: host: a request of this checkCode is checked by
                                         //     the matched-code check (codes 1, 41+, 71+)
    std::int32_t setRegisterMode = 0;    // 17: host: 2: SetRegisterData queues writes; else it
                                         //     changes only the image
    std::int32_t cycleDone = 0;          // 18: driver: 1 when nothing was to be sent, or once
                                         //     more variables than the cyclic list holds were
                                         //     finished by the matched-code check; 0 after a
                                         //     failed reply or a rebuild
    std::int32_t callbackTag = 0;        // 19: host: first argument of every callback call
};

// One controller variable. The host fills one for AddListReadVar, AddListWriteVar and
// AddListOnceReadVar; the lists keep copies, so the host may reuse its record at once. The
// driver fills the `var` of each RequestFrame and the result record of DataCom. "Frame byte
// N" is where the header of a length-prefixed request carries a field (most significant byte
// first, cut to its width); delimited frames carry only the type, the address and values.
struct VarInfo {
    std::int32_t hostId = 0;    // host's identifier; frame byte 1; 0..11 is added to a give-up
                                // code; callback argument 2; rebuilt cyclic entries: 0
    std::int32_t hostSubId = 0; // host's second identifier; callback argument 3; rebuilt
                                // cyclic entries: -1
    std::int32_t frameCode = 0; // frame byte 2; SetRegisterData sets 1, the rebuild 0
    std::int32_t framing = 0;   // the ComInfo framing when the driver filled the record; not
                                // read (ComInfo framing picks the variant)
    std::int32_t checkCode = 0; // frame byte 3; equal to ComInfo checkCode: the matched-code
                                // check and callbacks; the rebuild and SetRegisterData copy it
    std::int32_t spare = 0;     // result record: the result code of the last DataCom; else
                                // not read
    QString name;               // descriptive text, carried into the result record
    QString addressText;        // start address as decimal text; read by AddListOnceReadVar
                                // (mode other than 1), else carried along
    std::int32_t dataType = 0;  // 0..2 bit types, 3..8 word types; frame bytes 5-6
    std::int32_t address = 0;   // first image element and controller address; frame bytes
                                // 7-10; in a delimited word read's request, that frame's element
    std::int32_t station = 0;   // controller station; frame byte 4; the purge after a give-up
                                // goes by it when ComInfo perVariableStation is non-zero
    std::int32_t count = 0;     // elements from `address` (word writes: 16-bit halves, two a
                                // value); frame bytes 11-12
    std::int32_t param1 = 0;    // frame bytes 13-16; -1 with the other-code check turns code
                                // 100 into 1 but for the variable's second reply
    std::int32_t param2 = 0;    // frame bytes 17-20
    QByteArray data;            // a write's values as SetRegisterData queues them: bit types
                                // one byte an element (1 on, else off), word types four bytes
                                // a value, least significant first; empty for reads
};

// One built request, written by the driver when it encodes a variable and only read by the
// host: it sends `frame` and collects the reply. The pointer ComCommunication returns stays
// valid, and the record unchanged, until the next DataCom call; after it the record is handed
// out again (a retry) or reused for a later request.
struct RequestFrame {
    QByteArray frame;                     // bytes to send, framing and checksum included
    std::int32_t frameLength = 0;         // bytes in frame
    std::int32_t expectedReplyLength = 0; // reply bytes accepted; -1 any (no built-in
                                          // encoder asks for it)
    std::int32_t valueOffset = 0;         // index in the reply of the first value byte
    std::int32_t replyKind = 0;           // value bytes the reply carries; 0 for writes
    VarInfo var;                          // the variable served, as it was when encoded
    std::int32_t reserved1 = 0;           // 0, never read
    std::int32_t reserved2 = 0;           // 0, never read
    std::int32_t reserved3 = 0;           // 0, never read
};

// One entry of the host's tag list. The host fills it; ReCreatReadVarList reads it during
// the call, never changes it and keeps no pointer to it.
struct TagRecord {
    std::uint8_t tagFlags = 0;     // byte 0 of the first word: the host's, not read
    std::uint8_t dataType = 0;     // byte 1 of the first word: data type number 0..8
    std::uint8_t tagSpare[2] = {}; // bytes 2 and 3 of the first word: the host's, not read
    std::int32_t tagWord2 = 0;     // second word: the host's, not read
    QString addressText;           // start address as decimal text
    QString name;                  // descriptive text, carried into the cyclic entry
    std::int32_t count = 0;        // number of consecutive elements
};

// The host callback, called for each once-read that ends: finished (status 1), given up
// after failures (2), purged after another variable's give-up (2), or dropped because it
// gives no frame (2). Arguments: the ComInfo callbackTag when the once-read ended, its
// hostId and hostSubId, the status. Only once-reads of the ComInfo checkCode are reported.
// Thread and timing: see RegistCallBackFuncIntf.
typedef void(JETTER_CALL *JetterCallback)(std::int32_t callbackTag, std::int32_t hostId,
                                          std::int32_t hostSubId, std::int32_t status);

#endif
