// SPDX-License-Identifier: MIT
// Each export declared in jetter/jetter.h is the function jetter/exports.h lists, with the
// same result and parameters, so hosts that build their tables from the list call what
// the library defines.

#include <type_traits>

#include "jetter/exports.h"
#include "jetter/jetter.h"

#define JETTER_CHECK_EXPORT(name, result, parameters)                                          \
    static_assert(std::is_same<decltype(&::name), result(JETTER_CALL *) parameters>::value,    \
                  #name " is declared otherwise than jetter/exports.h lists it");
JETTER_EXPORTS(JETTER_CHECK_EXPORT)
#undef JETTER_CHECK_EXPORT
