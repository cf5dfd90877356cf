// SPDX-License-Identifier: MIT
// The places of the fields that a host relies on, for both ABIs the library is built for:
// i386 (every pointer and int 32 bits) and x86-64.

#include <cstddef>
#include <type_traits>

#include "jetter/jetter.h"
#include "jetter/jetter_object.h"

static_assert(sizeof(QString) == sizeof(void *) && sizeof(QByteArray) == sizeof(void *) &&
                  sizeof(QList<void *>) == sizeof(void *) && sizeof(QMutex) == sizeof(void *),
              "Qt value types must be one pointer wide");
static_assert(std::is_standard_layout<ComInfo>::value && std::is_standard_layout<VarInfo>::value &&
                  std::is_standard_layout<RequestFrame>::value &&
                  std::is_standard_layout<TagRecord>::value &&
                  std::is_standard_layout<Jetter>::value,
              "host records need a fixed layout");

static_assert(sizeof(ComInfo) == 19 * 4, "ComInfo is 19 ints");
static_assert(offsetof(ComInfo, defaultStation) == 6 * 4, "field 7");
static_assert(offsetof(ComInfo, retryLimit) == 7 * 4, "field 8");
static_assert(offsetof(ComInfo, failureCount) == 8 * 4, "field 9");
static_assert(offsetof(ComInfo, perVariableStation) == 9 * 4, "field 10");
static_assert(offsetof(ComInfo, resetOnSet1) == 10 * 4, "field 11");
static_assert(offsetof(ComInfo, expectedReplies) == 11 * 4, "field 12");
static_assert(offsetof(ComInfo, receivedReplies) == 12 * 4, "field 13");
static_assert(offsetof(ComInfo, resetOnSet2) == 13 * 4, "field 14");
static_assert(offsetof(ComInfo, framing) == 14 * 4, "field 15");
static_assert(offsetof(ComInfo, checkCode) == 15 * 4, "field 16");
static_assert(offsetof(ComInfo, setRegisterMode) == 16 * 4, "field 17");
static_assert(offsetof(ComInfo, cycleDone) == 17 * 4, "field 18");
static_assert(offsetof(ComInfo, callbackTag) == 18 * 4, "field 19");

static_assert(sizeof(std::atomic<ComInfo *>) == sizeof(void *) &&
                  sizeof(std::atomic<JetterCallback>) == sizeof(void *) &&
                  sizeof(std::atomic<std::int32_t>) == 4 && sizeof(std::atomic<bool>) == 1,
              "the atomic members keep the size of the plain ones");

// Offsets common to both ABIs.
static_assert(offsetof(VarInfo, hostId) == 0 && offsetof(VarInfo, spare) == 20 &&
                  offsetof(VarInfo, name) == 24,
              "VarInfo head");
static_assert(offsetof(RequestFrame, frame) == 0 &&
                  offsetof(RequestFrame, frameLength) == sizeof(void *),
              "RequestFrame head");
static_assert(offsetof(TagRecord, dataType) == 1 && offsetof(TagRecord, tagWord2) == 4 &&
                  offsetof(TagRecord, addressText) == 8,
              "tag record head");
static_assert(offsetof(Jetter, comInfo) == 0, "Jetter starts with comInfo");

#if defined(__i386__)
static_assert(sizeof(VarInfo) == 60, "VarInfo, i386");
static_assert(offsetof(VarInfo, addressText) == 28 && offsetof(VarInfo, dataType) == 32 &&
                  offsetof(VarInfo, address) == 36 && offsetof(VarInfo, station) == 40 &&
                  offsetof(VarInfo, count) == 44 && offsetof(VarInfo, param1) == 48 &&
                  offsetof(VarInfo, param2) == 52 && offsetof(VarInfo, data) == 56,
              "VarInfo fields, i386");

static_assert(sizeof(RequestFrame) == 92, "RequestFrame, i386");
static_assert(offsetof(RequestFrame, expectedReplyLength) == 8 &&
                  offsetof(RequestFrame, valueOffset) == 12 &&
                  offsetof(RequestFrame, replyKind) == 16 && offsetof(RequestFrame, var) == 20 &&
                  offsetof(RequestFrame, reserved1) == 80 &&
                  offsetof(RequestFrame, reserved2) == 84 &&
                  offsetof(RequestFrame, reserved3) == 88,
              "RequestFrame fields, i386");

static_assert(sizeof(TagRecord) == 20, "tag record, i386");
static_assert(offsetof(TagRecord, name) == 12 && offsetof(TagRecord, count) == 16,
              "tag record fields, i386");

static_assert(sizeof(Jetter) == 127616, "Jetter, i386");
static_assert(offsetof(Jetter, readVarList) == 4 && offsetof(Jetter, writeVarList) == 8 &&
                  offsetof(Jetter, onceReadVarList) == 12 && offsetof(Jetter, requestQueue) == 16 &&
                  offsetof(Jetter, callback) == 20 && offsetof(Jetter, callbackContext) == 24 &&
                  offsetof(Jetter, listMutex) == 28 && offsetof(Jetter, imageMutex) == 32 &&
                  offsetof(Jetter, resultVar) == 36 && offsetof(Jetter, kindInFlight) == 96 &&
                  offsetof(Jetter, writeStreak) == 100 && offsetof(Jetter, onceReadStreak) == 104 &&
                  offsetof(Jetter, cycleCount) == 108 && offsetof(Jetter, lastFailed) == 112 &&
                  offsetof(Jetter, bitImage) == 113 && offsetof(Jetter, wordImage) == 7616,
              "Jetter members, i386");
#elif defined(__x86_64__)
static_assert(sizeof(VarInfo) == 72, "VarInfo, x86-64");
static_assert(offsetof(VarInfo, addressText) == 32 && offsetof(VarInfo, dataType) == 40 &&
                  offsetof(VarInfo, address) == 44 && offsetof(VarInfo, station) == 48 &&
                  offsetof(VarInfo, count) == 52 && offsetof(VarInfo, param1) == 56 &&
                  offsetof(VarInfo, param2) == 60 && offsetof(VarInfo, data) == 64,
              "VarInfo fields, x86-64");

static_assert(sizeof(RequestFrame) == 112, "RequestFrame, x86-64");
static_assert(offsetof(RequestFrame, expectedReplyLength) == 12 &&
                  offsetof(RequestFrame, valueOffset) == 16 &&
                  offsetof(RequestFrame, replyKind) == 20 && offsetof(RequestFrame, var) == 24 &&
                  offsetof(RequestFrame, reserved1) == 96 &&
                  offsetof(RequestFrame, reserved2) == 100 &&
                  offsetof(RequestFrame, reserved3) == 104,
              "RequestFrame fields, x86-64");

static_assert(sizeof(TagRecord) == 32, "tag record, x86-64");
static_assert(offsetof(TagRecord, name) == 16 && offsetof(TagRecord, count) == 24,
              "tag record fields, x86-64");

static_assert(sizeof(Jetter) == 127664, "Jetter, x86-64");
static_assert(offsetof(Jetter, readVarList) == 8 && offsetof(Jetter, writeVarList) == 16 &&
                  offsetof(Jetter, onceReadVarList) == 24 && offsetof(Jetter, requestQueue) == 32 &&
                  offsetof(Jetter, callback) == 40 && offsetof(Jetter, callbackContext) == 48 &&
                  offsetof(Jetter, listMutex) == 56 && offsetof(Jetter, imageMutex) == 64 &&
                  offsetof(Jetter, resultVar) == 72 && offsetof(Jetter, kindInFlight) == 144 &&
                  offsetof(Jetter, writeStreak) == 148 && offsetof(Jetter, onceReadStreak) == 152 &&
                  offsetof(Jetter, cycleCount) == 156 && offsetof(Jetter, lastFailed) == 160 &&
                  offsetof(Jetter, bitImage) == 161 && offsetof(Jetter, wordImage) == 7664,
              "Jetter members, x86-64");
#endif
