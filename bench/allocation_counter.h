// SPDX-License-Identifier: MIT
#ifndef JETTER_BENCH_ALLOCATION_COUNTER_H
#define JETTER_BENCH_ALLOCATION_COUNTER_H

// Heap allocations made by the whole process (the driver, Qt, the C++ runtime): the benchmark
// program replaces malloc, calloc, realloc and free with counting wrappers around glibc's.

#include <cstdint>

// Calls of malloc, calloc and realloc (a realloc counts as one allocation) so far.
std::uint64_t allocationsSoFar();

#endif
