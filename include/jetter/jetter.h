#ifndef JETTER_JETTER_H
#define JETTER_JETTER_H

// The exports of the Jetter JC-3xx driver library. A host resolves them by these names.
// Every integer is 32 bits wide; every outcome is an integer, nothing is thrown.
//
// Ownership: the host owns ComInfo and every record it passes; the lists keep copies of
// their own.

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

#include "jetter/records.h"

typedef QList<TagRecord *> TagList;

extern "C" {

// Keeps the pointer to the host's settings record and sets its fields 11 and 14 to 0.
// A null pointer changes nothing.
JETTER_EXPORT void JETTER_CALL SetComInfo(ComInfo *comInfo);

// Stores three values that nothing else reads.
JETTER_EXPORT void JETTER_CALL FlashLocalRegister(std::int32_t a, std::int32_t b, std::int32_t c);

// Registers the callback for finished once-reads (null removes it) and a context value
// that is kept and not used.
JETTER_EXPORT void JETTER_CALL RegistCallBackFuncIntf(JetterCallback callback,
                                                      std::int32_t context);

// The address text as a base-10 integer; 0 for text that is not one or does not fit.
JETTER_EXPORT std::int32_t JETTER_CALL PLCAddressChangeIntef(std::int32_t ignored,
                                                             QString &addressText);

// Always 1.
JETTER_EXPORT std::int32_t JETTER_CALL QueryFinishFlag();

// Appends a copy to the cyclic read list; returns the list's size.
JETTER_EXPORT std::int32_t JETTER_CALL AddListReadVar(VarInfo *var);

// Adds to the write list, or replaces the waiting write of the same station, type,
// address and count (mode 1 always appends); returns the list's size.
JETTER_EXPORT std::int32_t JETTER_CALL AddListWriteVar(VarInfo *var, std::int32_t mode);

// Adds to the once-read list unless a duplicate waits; with a mode other than 1 prepares
// the caller's record first. Returns 0 for a negative address, else the list's size.
JETTER_EXPORT std::int32_t JETTER_CALL AddListOnceReadVar(VarInfo *var, std::int32_t mode);

// Replaces the cyclic read list with one entry per tag whose address is 0 or more;
// returns the list's size, 0 when no entry was added.
JETTER_EXPORT std::int32_t JETTER_CALL ReCreatReadVarList(TagList *tags);

// Reads `count` elements of a data type from the register image into `output`, from
// index 0: bit types one byte (0 or 1) per element, word types four bytes per element,
// least significant first. `output` grows when it is shorter and is never shortened.
// Returns 0, with `output` unchanged, for a negative start address or elements past the
// end of the image; otherwise 1 (also when nothing is read: an unknown type, a count of 0
// or less). The name and the station are not used.
JETTER_EXPORT std::int32_t JETTER_CALL GetRegisterData(const QString &name, std::int32_t dataType,
                                                       const QString &addressText,
                                                       std::int32_t station, QByteArray &output,
                                                       std::int32_t count);

// Writes values in the same byte forms. With ComInfo setRegisterMode 2 they are queued on
// the write list (bit types one entry per element; word types one entry, `count` counting
// 16-bit halves, two per value) and the result is the write list's size, or 0 for an
// unknown type or a count the image cannot hold. With any other mode only the image
// changes and the result is 1. A negative start address, or no settings handed over: 0.
JETTER_EXPORT std::int32_t JETTER_CALL SetRegisterData(const QString &name, std::int32_t dataType,
                                                       const QString &addressText,
                                                       std::int32_t station, const QByteArray &data,
                                                       std::int32_t count, std::int32_t hostId,
                                                       std::int32_t hostSubId);

// The request to send next: the one in flight until its reply has been processed, else a
// newly encoded variable (writes first, then once-reads, then cyclic reads). Null when
// there is nothing to send. The pointer stays valid until the next DataCom call.
JETTER_EXPORT RequestFrame *JETTER_CALL ComCommunication();

// Reports the reply to the request from ComCommunication: `length` bytes of `reply`
// arrived (0 when nothing came). Returns the driver's result record, valid until the next
// call; its `spare` holds the result code: 1 or 100 for a good reply, 0 for a failure that
// will be retried, 41-52, 71-82, 141-152 or 171-182 for a variable given up.
JETTER_EXPORT VarInfo *JETTER_CALL DataCom(const QByteArray &reply, std::int32_t length);
}

#endif
