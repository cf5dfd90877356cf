#ifndef JETTER_RECORDS_H
#define JETTER_RECORDS_H

// The records that cross the library boundary. Their field order and widths are binding:
// a host lays them out from its own declarations, so nothing may be added, removed or
// reordered. Integers are 32-bit signed; QString and QByteArray are one pointer wide.

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "jetter/jetter_global.h"

// The host's settings record. The host owns it and keeps it alive while the library is in
// use; the driver keeps a pointer to it (SetComInfo) and never copies it. The host's own
// record may be longer; the driver knows these 19 fields and touches only 7 to 19.
struct ComInfo {
    std::int32_t hostFields[6];      // 1-6: the host's, never read or written
    std::int32_t defaultStation;     // 7: station put into records the driver prepares
    std::int32_t retryLimit;         // 8: failed replies answered with a retry
    std::int32_t failureCount;       // 9: driver: failed replies counted
    std::int32_t perVariableStation; // 10: non-zero: every record keeps its own station
    std::int32_t resetOnSet1;        // 11: driver: set to 0 by SetComInfo
    std::int32_t expectedReplies;    // 12: driver: replies the current variable needs
    std::int32_t receivedReplies;    // 13: driver: good replies counted for it
    std::int32_t resetOnSet2;        // 14: driver: set to 0 by SetComInfo
    std::int32_t framing;            // 15: non-zero length-prefixed, 0 delimited
    std::int32_t checkCode;          // 16: chooses the reply check
    std::int32_t setRegisterMode;    // 17: 2 writes to the controller, else image only
    std::int32_t cycleDone;          // 18: driver: 1 once the cyclic list went round
    std::int32_t callbackTag;        // 19: first argument of every callback call
};

// One controller variable: what to read or write. Exchanged by pointer in both
// directions; the lists keep copies of their own, so the caller may reuse its record at
// once.
struct VarInfo {
    std::int32_t hostId = 0;    // host's identifier; callback argument, result code offset
    std::int32_t hostSubId = 0; // host's second identifier; callback argument
    std::int32_t frameCode = 0; // byte 2 of a length-prefixed request
    std::int32_t framing = 0;   // wire variant the record was prepared for
    std::int32_t checkCode = 0; // byte 3 of a length-prefixed request; chooses the check
    std::int32_t spare = 0;     // the result code in the driver's result record
    QString name;               // descriptive text, carried along
    QString addressText;        // start address as decimal text
    std::int32_t dataType = 0;  // 0..2 bit types, 3..8 word types
    std::int32_t address = 0;   // start address, the first image element
    std::int32_t station = 0;   // controller station addressed
    std::int32_t count = 0;     // number of consecutive elements
    std::int32_t param1 = 0;    // 32-bit request parameter
    std::int32_t param2 = 0;    // 32-bit request parameter
    QByteArray data;            // value bytes of a write; empty for reads
};

// One built request. The host receives a pointer to the one in flight and sends `frame`;
// the pointer stays valid until the next DataCom call removes that request.
struct RequestFrame {
    QByteArray frame;                     // bytes to send, framing and checksum included
    std::int32_t frameLength = 0;         // number of bytes in frame
    std::int32_t expectedReplyLength = 0; // reply length accepted; -1 accepts any
    std::int32_t valueOffset = 0;         // index of the first value byte in the reply
    std::int32_t replyKind = 0;           // number of value bytes the reply carries
    VarInfo var;                          // the variable served, as it was when built
    std::int32_t reserved1 = 0;           // carried along, never read
    std::int32_t reserved2 = 0;
    std::int32_t reserved3 = 0;
};

// One entry of the host's tag list, read by ReCreatReadVarList and never changed.
struct TagRecord {
    std::uint8_t tagFlags;    // byte 0 of the first word: the host's, not read
    std::uint8_t dataType;    // byte 1 of the first word: data type number 0..8
    std::uint8_t tagSpare[2]; // bytes 2 and 3 of the first word: the host's, not read
    std::int32_t tagWord2;    // second word: the host's, not read
    QString addressText;      // start address as decimal text
    QString name;             // descriptive text
    std::int32_t count;       // number of consecutive elements
};

// The host callback, called when a once-read variable is finished: the ComInfo
// callbackTag, the variable's hostId and hostSubId, and 1 (finished well) or 2 (given up).
typedef void(JETTER_CALL *JetterCallback)(std::int32_t callbackTag, std::int32_t hostId,
                                          std::int32_t hostSubId, std::int32_t status);

#endif
