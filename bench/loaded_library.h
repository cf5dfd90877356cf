// SPDX-License-Identifier: MIT
#ifndef JETTER_BENCH_LOADED_LIBRARY_H
#define JETTER_BENCH_LOADED_LIBRARY_H

// libjetter.so loaded by its file path, each export resolved by its exact name, as a host
// loads it. The function types come from the public header.

#include "jetter/exports.h"
#include "jetter/jetter.h"

struct JetterExports {
#define JETTER_FUNCTION_POINTER(name, result, parameters) decltype(&::name) name = nullptr;
    JETTER_EXPORTS(JETTER_FUNCTION_POINTER)
#undef JETTER_FUNCTION_POINTER
};

// Loads the library (or returns the one already loaded); exits the program with a message
// when it cannot be loaded or an export is missing.
const JetterExports &jetter();

// Unloads the library so that the next jetter() call starts with a fresh driver.
void unloadJetter();

#endif
