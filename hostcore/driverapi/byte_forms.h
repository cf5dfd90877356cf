// SPDX-License-Identifier: MIT
#ifndef JETTER_HOSTCORE_DRIVERAPI_BYTE_FORMS_H
#define JETTER_HOSTCORE_DRIVERAPI_BYTE_FORMS_H

// Values in the byte forms of the driver's GetRegisterData and SetRegisterData:
//
// | types | bytes a value        | GetRegisterData count | SetRegisterData count        |
// |-------|----------------------|-----------------------|------------------------------|
// | 0-2   | 1: 0 or 1            | elements              | elements                     |
// | 3-8   | 4: LSB first         | elements              | 16-bit halves, 2 a value     |
//
// with one exception for the delimited wire: the driver sends a frame per `count` of a type 3
// write, frame k taking the 16 bits at data bytes 2k and 2k + 1. Two halves of one value would
// write its high half to the next address, so type 3 goes one value a call, with count 1.
// Bit writes go one element a call too: the driver keeps them as one entry an element.
// Delimited writes of types 3 to 5 carry the low 16 bits of each value (wire_limits.h).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

#include "hostcore/driverapi/wire_framing.h"
#include "hostcore/work/variable_target.h"

// The arguments of one SetRegisterData call.
struct RegisterWriteCall {
    QString addressText;
    QByteArray data;
    std::int32_t count = 0;
};

struct WritePlan {
    std::vector<RegisterWriteCall> calls;
    bool reachesController = true; // false: no frame exists for it; only the image changes
    QString note;                  // for the user: why it does not reach, or what is cut
};

WritePlan planWrite(WireFraming framing, const VariableTarget &target,
                    const std::vector<std::int32_t> &values);

// Decodes `count` elements that GetRegisterData put into `bytes` into `values`, which then
// holds those alone (it keeps its room).
void decodeImageValuesInto(std::int32_t dataType, const QByteArray &bytes, std::int32_t count,
                           std::vector<std::int32_t> &values);

#endif
