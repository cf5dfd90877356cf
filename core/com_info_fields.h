// SPDX-License-Identifier: MIT
#ifndef JETTER_COM_INFO_FIELDS_H
#define JETTER_COM_INFO_FIELDS_H

// Access to the fields of the host's ComInfo record. The exchange thread writes the
// driver's counters while list calls on other threads read the settings, so every access
// is a relaxed atomic one: no torn value, no data race, no ordering cost.

#include <cstdint>

#include "jetter/jetter_object.h"

inline std::int32_t readField(const std::int32_t &field)
{
    return __atomic_load_n(&field, __ATOMIC_RELAXED);
}

inline void writeField(std::int32_t &field, std::int32_t value)
{
    __atomic_store_n(&field, value, __ATOMIC_RELAXED);
}

// The settings record the host handed over, or null before SetComInfo.
inline ComInfo *settingsOf(const Jetter &driver)
{
    return driver.comInfo.load(std::memory_order_acquire);
}

#endif
