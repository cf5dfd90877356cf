// SPDX-License-Identifier: MIT
#ifndef JETTER_EXPORTS_H
#define JETTER_EXPORTS_H

// Every function libjetter.so exports, listed once: JETTER_EXPORTS(X) expands
// X(name, result, (parameters)) for each, in the order jetter/jetter.h declares them. The
// names are those a host resolves, spelled exactly; jetter/jetter.h documents each one.
// Besides these, the library exports the class Jetter's default constructor
// (JETTER_CONSTRUCTOR_SYMBOLS, its two symbols under the Itanium C++ ABI).
//
// A host that loads the library by its path can build its table of function pointers and
// resolve every entry from this list:
//
//   #include <dlfcn.h>
//   #include "jetter/exports.h"
//   #include "jetter/jetter.h"
//
//   struct Driver {
//   #define JETTER_FUNCTION_POINTER(name, result, parameters) decltype(&::name) name = nullptr;
//       JETTER_EXPORTS(JETTER_FUNCTION_POINTER)
//   #undef JETTER_FUNCTION_POINTER
//   };
//
//   bool resolveAll(void *library, Driver &driver)
//   {
//       bool found = true;
//   #define JETTER_RESOLVE(name, r, p) found = resolve(library, #name, driver.name) && found;
//       JETTER_EXPORTS(JETTER_RESOLVE)
//   #undef JETTER_RESOLVE
//       return found;
//   }
//
// where resolve(library, name, function) sets `function` from dlsym(library, name) and
// says whether it was found.
//
// The types named here (ComInfo, VarInfo, RequestFrame, TagList, JetterCallback, Qt's
// QString and QByteArray, std::int32_t) come from jetter/jetter.h; this header itself
// includes nothing, so the build can read the names from it alone.

#define JETTER_EXPORTS(X)                                                                      \
    X(SetComInfo, void, (ComInfo * comInfo))                                                   \
    X(FlashLocalRegister, void, (std::int32_t a, std::int32_t b, std::int32_t c))              \
    X(RegistCallBackFuncIntf, void, (JetterCallback callback, std::int32_t context))           \
    X(PLCAddressChangeIntef, std::int32_t, (std::int32_t ignored, QString & addressText))      \
    X(QueryFinishFlag, std::int32_t, ())                                                       \
    X(AddListReadVar, std::int32_t, (VarInfo * var))                                           \
    X(AddListWriteVar, std::int32_t, (VarInfo * var, std::int32_t mode))                       \
    X(AddListOnceReadVar, std::int32_t, (VarInfo * var, std::int32_t mode))                    \
    X(ReCreatReadVarList, std::int32_t, (TagList * tags))                                      \
    X(GetRegisterData, std::int32_t,                                                           \
      (const QString &name, std::int32_t dataType, const QString &addressText,                 \
       std::int32_t station, QByteArray &output, std::int32_t count))                          \
    X(SetRegisterData, std::int32_t,                                                           \
      (const QString &name, std::int32_t dataType, const QString &addressText,                 \
       std::int32_t station, const QByteArray &data, std::int32_t count, std::int32_t hostId,  \
       std::int32_t hostSubId))                                                                \
    X(ComCommunication, RequestFrame *, ())                                                    \
    X(DataCom, VarInfo *, (const QByteArray &reply, std::int32_t length))

// The class Jetter's exported default constructor: the complete-object and base-object
// symbols.
#define JETTER_CONSTRUCTOR_SYMBOLS "_ZN6JetterC1Ev", "_ZN6JetterC2Ev"

#endif
