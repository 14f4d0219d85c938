#pragma once

namespace lyr
{

namespace os
{
class MutexImpl;
}

/// A re-entrant lock. Copies are new, independent, unlocked mutexes; assignment changes nothing.
class Mutex
{
public:
    Mutex();
    Mutex(const Mutex&);
    Mutex& operator=(const Mutex&);
    virtual ~Mutex();

    /// Returns when the calling thread owns the mutex; the owner may lock again.
    void lock();
    /// Gives back one acquisition of the owning thread.
    void unlock();
    /// Takes the lock without waiting; false when another thread holds it.
    bool tryLock();
    /// Takes the lock, waiting at most milliseconds; false when another thread still holds it.
    bool tryLockFor(unsigned int milliseconds);
    /// True when the calling thread holds the lock.
    bool heldByCurrentThread() const;

private:
    os::MutexImpl* m_impl;
};

/// Holds a mutex for the lifetime of a block.
class ScopedLock
{
public:
    explicit ScopedLock(Mutex* m);
    ~ScopedLock();
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    Mutex* m_mutex;
};

}
