// SPDX-License-Identifier: MIT
#ifndef JETTER_SCOPED_LOCK_H
#define JETTER_SCOPED_LOCK_H

#include <QMutex>

// A ThreadSanitizer build cannot see a QMutex locked inside an uninstrumented Qt, so the
// guard tells it about every lock and unlock itself.
#if defined(__SANITIZE_THREAD__)
#define JETTER_TSAN_MUTEX 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define JETTER_TSAN_MUTEX 1
#endif
#endif

#ifdef JETTER_TSAN_MUTEX
#include <sanitizer/tsan_interface.h>
#endif

// Holds a driver mutex for one scope. Every lock in the driver is taken through this one
// guard, so a checking build can tell its tools about each lock and unlock in one place.
class ScopedLock {
public:
    explicit ScopedLock(QMutex &mutex) : mutex_(mutex)
    {
#ifdef JETTER_TSAN_MUTEX
        __tsan_mutex_pre_lock(&mutex_, 0);
        mutex_.lock();
        __tsan_mutex_post_lock(&mutex_, 0, 0);
#else
        mutex_.lock();
#endif
    }

    ~ScopedLock()
    {
#ifdef JETTER_TSAN_MUTEX
        __tsan_mutex_pre_unlock(&mutex_, 0);
        mutex_.unlock();
        __tsan_mutex_post_unlock(&mutex_, 0);
#else
        mutex_.unlock();
#endif
    }

    ScopedLock(const ScopedLock &) = delete;
    ScopedLock &operator=(const ScopedLock &) = delete;

private:
    QMutex &mutex_;
};

#endif
