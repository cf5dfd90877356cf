// SPDX-License-Identifier: MIT
#ifndef JETTER_EXPORT_GUARD_H
#define JETTER_EXPORT_GUARD_H

// No exception may cross into the host: an export runs its body through this guard and
// answers with its neutral result when the body throws (std::bad_alloc included).
template <typename Result, typename Body, typename Neutral>
Result guardedExport(Body body, Neutral neutral) noexcept
{
    try {
        return body();
    } catch (...) {
        try {
            return neutral();
        } catch (...) {
            return Result();
        }
    }
}

#endif
