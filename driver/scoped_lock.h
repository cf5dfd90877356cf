#ifndef JETTER_SCOPED_LOCK_H
#define JETTER_SCOPED_LOCK_H

#include <QMutex>

// Holds a driver mutex for one scope. Every lock in the driver is taken through this one
// guard, so a checking build can tell its tools about each lock and unlock in one place.
class ScopedLock {
public:
    explicit ScopedLock(QMutex &mutex) : mutex_(mutex) { mutex_.lock(); }
    ~ScopedLock() { mutex_.unlock(); }
    ScopedLock(const ScopedLock &) = delete;
    ScopedLock &operator=(const ScopedLock &) = delete;

private:
    QMutex &mutex_;
};

#endif
