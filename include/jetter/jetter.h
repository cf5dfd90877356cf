// SPDX-License-Identifier: MIT
#ifndef JETTER_JETTER_H
#define JETTER_JETTER_H

// The exports of the Jetter JC-3xx driver library. A host resolves them by these names,
// spelled as they are. Every integer is 32 bits wide; every outcome is an integer, nothing
// is thrown.
//
// Ownership: the host owns ComInfo and every record it passes; the lists keep copies of
// their own.
//
// Threads: ComCommunication and DataCom run on one host thread, the exchange thread, one
// call at a time. Every other export may be called from any thread, also while an exchange
// call runs, and from the callback.
//
// Address texts (GetRegisterData, SetRegisterData, AddListOnceReadVar with a mode other
// than 1, ReCreatReadVarList) are read as base-10 numbers the way QString::toInt reads them:
// an optional sign and surrounding blanks. A text that is negative, is not such a number (a
// letter, an empty text, a blank inside) or lies beyond 32 bits is refused.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

#include "jetter/records.h"

typedef QList<TagRecord *> TagList;

extern "C" {

// Hands over the host's settings record and sets its fields 11 and 14 to 0. The driver
// keeps the pointer and uses the record until another is handed over or the library is
// unloaded. A null pointer changes nothing: it does not take the record back. While a
// request is queued, a new record first takes over failureCount, expectedReplies and
// receivedReplies of the current one, so the variable in flight finishes by the counts it
// started with; nothing else of either record changes.
JETTER_EXPORT void JETTER_CALL SetComInfo(ComInfo *comInfo);

// Stores three values that nothing reads; kept for the host platform's interface.
JETTER_EXPORT void JETTER_CALL FlashLocalRegister(std::int32_t a, std::int32_t b, std::int32_t c);

// Registers the callback for once-reads that end (null removes it) and a context value
// that is kept and not used. The callback runs on the exchange thread, inside the
// ComCommunication or DataCom call that ended the once-read, after the driver has released
// every lock and before that call returns; reports come in the order the once-reads ended.
// Each goes to the function registered when it is delivered. The callback may call every
// export but ComCommunication and DataCom.
JETTER_EXPORT void JETTER_CALL RegistCallBackFuncIntf(JetterCallback callback,
                                                      std::int32_t context);

// The address text as a base-10 integer; 0 for text that is not one or does not fit, which
// a caller cannot tell from the text "0". The first argument is not used.
JETTER_EXPORT std::int32_t JETTER_CALL PLCAddressChangeIntef(std::int32_t ignored,
                                                             QString &addressText);

// Always 1; kept for the host platform's interface.
JETTER_EXPORT std::int32_t JETTER_CALL QueryFinishFlag();

// Appends a copy of the record as it is (its integer address and its station) to the
// cyclic read list, without a limit; returns the list's size. Null adds nothing and
// returns the size.
JETTER_EXPORT std::int32_t JETTER_CALL AddListReadVar(VarInfo *var);

// Adds a copy of the record as it is to the write list: mode 1 always appends; any other
// mode replaces a waiting write of the same station, type, address and count (never the
// head: the write in flight or the next to go, even before its first frame is sent) or
// appends while the list holds fewer than 1024. Returns the
// list's size: unchanged below 1024 means merged, 1024 may mean dropped. Null adds nothing
// and returns the size.
JETTER_EXPORT std::int32_t JETTER_CALL AddListWriteVar(VarInfo *var, std::int32_t mode);

// Mode 1 appends a copy of the record as it is, without a limit. Any other mode reads the
// address text and, when it is refused or no settings were handed over, returns 0 and
// changes neither the list nor the record; else it prepares the caller's record (address
// from the text, param1 and param2 0, station the default one when ComInfo
// perVariableStation is 0) and adds a copy unless one with the same hostId, hostSubId,
// station, type, address and count waits or the list holds 1024. Returns the list's size;
// null returns 0.
JETTER_EXPORT std::int32_t JETTER_CALL AddListOnceReadVar(VarInfo *var, std::int32_t mode);

// Replaces the cyclic read list with one entry per tag whose address text is accepted
// (others are skipped): hostId 0, hostSubId -1, the default station and the ComInfo framing
// and checkCode. A non-empty tag list sets ComInfo cycleDone to 0. The tags are read during
// the call only. Returns the list's size, 0 when no entry was added; without settings it
// changes nothing and returns 0. A cyclic read in flight is finished as it was scheduled.
// In the delimited variant a bit tag (types 0 to 2) of several elements is taken, but its
// read carries the first element only: the later elements are never read, and the image
// shows what it held for them. Give each bit a tag of its own.
JETTER_EXPORT std::int32_t JETTER_CALL ReCreatReadVarList(TagList *tags);

// Reads `count` elements of a data type from the register image into `output`, from
// index 0: bit types one byte (0 or 1) per element, word types four bytes per element,
// least significant first. `output` grows when it is shorter and is never shortened.
// Returns 0, with `output` unchanged, for a refused address text or elements past the end
// of the image; otherwise 1 (also when nothing is read: an unknown type, a count of 0 or
// less). The name and the station are not used.
JETTER_EXPORT std::int32_t JETTER_CALL GetRegisterData(const QString &name, std::int32_t dataType,
                                                       const QString &addressText,
                                                       std::int32_t station, QByteArray &output,
                                                       std::int32_t count);

// Writes values in the same byte forms. With ComInfo setRegisterMode 2 they are queued on
// the write list (bit types one entry per element; word types one entry, `count` counting
// 16-bit halves, two per value) and the result is the write list's size, or 0 for an
// unknown type, a bit count of 0 or less, or a count beyond the image (2500 bits, 10000
// halves). With any other mode only the image changes and the result is 1. A refused
// address text, or no settings handed over: 0, and nothing changes. The station is used
// only when ComInfo perVariableStation is non-zero. In the delimited variant a type 3 write
// goes out as a frame per 16-bit half, to consecutive addresses: a value written with count
// 2 sends its low half to the address and its high half to the address after it (types 4
// and 5 send the low 16 bits of each value, one frame a value).
JETTER_EXPORT std::int32_t JETTER_CALL SetRegisterData(const QString &name, std::int32_t dataType,
                                                       const QString &addressText,
                                                       std::int32_t station, const QByteArray &data,
                                                       std::int32_t count, std::int32_t hostId,
                                                       std::int32_t hostSubId);

// Exchange thread only. The request to send next: the one in flight until its reply has
// been processed, else a newly encoded variable (writes first, then once-reads, then cyclic
// reads). Null when this call found nothing to send (no settings, empty lists, or it only
// reset the turn order or dropped an entry that gives no frame): ask again. The pointer and
// the record stay valid until the next DataCom call.
JETTER_EXPORT RequestFrame *JETTER_CALL ComCommunication();

// Exchange thread only, after ComCommunication returned a request. Reports its reply:
// `length` bytes of `reply` arrived (0 when nothing came; a length that is negative or
// larger than `reply` is a wrong length). Returns the driver's result record, which lives
// as long as the library and holds its contents until the next DataCom call; its `spare`
// holds the result code: 1 or 100 for a good reply, 0 for a failure that will be retried,
// 41-52, 71-82, 141-152 or 171-182 for a variable given up. The other fields describe the
// variable last finished or given up. With nothing queued the code is 1 and nothing else
// changes.
JETTER_EXPORT VarInfo *JETTER_CALL DataCom(const QByteArray &reply, std::int32_t length);
}

#endif
