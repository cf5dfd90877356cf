// SPDX-License-Identifier: MIT
#ifndef JETTER_REGISTER_ACCESS_H
#define JETTER_REGISTER_ACCESS_H

// The host's access to the register image, behind GetRegisterData and SetRegisterData.

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "jetter/jetter_object.h"

// Reads `count` elements of `dataType` from the address in `addressText` into `output`, in
// the bit or word form. Returns 0, with `output` unchanged, when the address text is refused
// (negative, or no number) or the elements do not all lie inside the image; otherwise 1, also
// when nothing is read (a type of no group, a count of 0 or less).
std::int32_t readRegisters(Jetter &driver, std::int32_t dataType, const QString &addressText,
                           QByteArray &output, std::int32_t count);

// What SetRegisterData is given besides the driver.
struct RegisterWrite {
    const QString &name;
    std::int32_t dataType;
    const QString &addressText;
    std::int32_t station; // used only when the settings keep a station per variable
    const QByteArray &data;
    std::int32_t count; // bit types: elements; word types: 16-bit halves
    std::int32_t hostId;
    std::int32_t hostSubId;
};

// In image-only mode (setRegisterMode other than 2) writes the values into the image and
// returns 1. In write mode queues them on the write list, one entry per element for bit
// types and one for the whole range for word types, writing the image at once only while
// the last exchange failed; returns the write list's size, or 0 for a type of no group or
// a count the image cannot hold. A refused address text (negative, or no number) or missing
// settings: 0, nothing changed.
std::int32_t writeRegisters(Jetter &driver, const RegisterWrite &write);

#endif
