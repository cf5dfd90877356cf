// SPDX-License-Identifier: MIT
#ifndef JETTER_FUZZ_FRAME_ORACLE_H
#define JETTER_FUZZ_FRAME_ORACLE_H

// The exchange fuzzer's check of what goes on the wire: every request the driver queued for
// one variable is parsed by the simulated controller's own frame parsers (which share no
// code with the driver's encoders) and compared with the variable, as far as the wire
// variant carries it. The expected frames are worked out here from the variable alone:
//
//   length-prefixed  one frame; every header field cut to its width, the write data, the
//                    checksum. A write whose frame would pass 255 bytes gives none.
//   delimited        the command of the type's group, one frame per element (bit reads
//                    one), each element's address (types 0 and 1 as the linear bit number),
//                    the write value (16 bits for types 3 to 5), the checksum
//
// A mismatch stops the run through FUZZ_CHECK.

#include <QList>

#include <cstdint>

#include "jetter/jetter_object.h"

// The number of requests the variable must give: 0 when it gives none.
std::int32_t expectedFrames(const VarInfo &var, bool lengthPrefixed, bool write);

// Checks that `queue` holds exactly the requests of `var` (the variable as it was
// scheduled), each as the rules above say.
void checkVariableFrames(const VarInfo &var, bool lengthPrefixed, bool write,
                         const QList<RequestFrame *> &queue);

// The linear bit number of a decimal bit address, worked out independently of the driver:
// the last two digits (1 to 16) number a bit in a group of 16, the digits before them the
// group (from 1), in truncating signed arithmetic.
std::int64_t linearBitNumber(std::int64_t address);

// The address the controller reads for element k of a delimited read of `var`, and the
// register space that holds it.
std::uint32_t delimitedReadAddress(const VarInfo &var, std::int32_t k);
int delimitedSpace(std::int32_t dataType);

#endif
