// SPDX-License-Identifier: MIT
#ifndef JETTER_REGISTER_IMAGE_H
#define JETTER_REGISTER_IMAGE_H

// The local register image: the driver's copy of the controller's data, one array per data
// type, indexed by controller address (see data_types.h). Elements outside an array are
// never touched: a store skips them, a read clips to the array.
//
// Byte forms at the host boundary:
//   bit form:  one byte per element, 0 or 1, first element first
//   word form: four bytes per element, least significant first (two's complement)

#include <QByteArray>

#include <cstdint>

#include "jetter/jetter_object.h"

typedef std::uint8_t BitImage[Jetter::kBitElements];
typedef std::int32_t WordImage[Jetter::kWordElements];

// Writes var.data into the image of var.dataType from element var.address: `count`
// elements for bit types, `count` / 2 for word types (a write's count is in 16-bit
// halves). A type of no group changes nothing. Takes imageMutex itself: the caller must not
// hold it, but may hold listMutex.
void UpdateRegisterImage(Jetter &driver, const VarInfo &var);

// The two halves of UpdateRegisterImage; the caller holds imageMutex.
//
// Bit element start + i becomes 1 when data byte i is 1, else 0, for i below both `count`
// and the size of `data`.
void StoreBitValues(std::int32_t start, BitImage &image, const QByteArray &data,
                    std::int32_t count);
// Word element start + k becomes data bytes 4k..4k+3 (least significant first), for k
// below `count` / 2 while `data` holds all four bytes.
void StoreWordValues(std::int32_t start, WordImage &image, const QByteArray &data,
                     std::int32_t count);

// The two halves of GetRegisterData; the caller holds imageMutex. They write the bit or
// word form of elements start..start+count-1 into `output` from index 0, growing it when
// it is shorter, never shortening it. Elements outside the array are not read and leave
// their output bytes as they were.
void ReadBitValues(QByteArray &output, const BitImage &image, std::int32_t start,
                   std::int32_t count);
void ReadWordValues(QByteArray &output, const WordImage &image, std::int32_t start,
                    std::int32_t count);

#endif
