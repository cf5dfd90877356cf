// SPDX-License-Identifier: MIT
#ifndef JETTER_JETTER_GLOBAL_H
#define JETTER_JETTER_GLOBAL_H

// Calling convention of every export and of the host callback: cdecl (arguments on the
// stack, removed by the caller) on 32-bit x86 and on Windows; the platform's only
// convention elsewhere.
#if defined(_WIN32)
#define JETTER_CALL __cdecl
#elif defined(__i386__)
#define JETTER_CALL __attribute__((cdecl))
#else
#define JETTER_CALL
#endif

// Marks what the library exports. JETTER_BUILDING is defined while the library itself
// is compiled; a host that includes this header imports.
#if defined(_WIN32)
#if defined(JETTER_BUILDING)
#define JETTER_EXPORT __declspec(dllexport)
#else
#define JETTER_EXPORT __declspec(dllimport)
#endif
#else
#define JETTER_EXPORT __attribute__((visibility("default")))
#endif

#endif
