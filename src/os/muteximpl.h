#pragma once

#include <mutex>

namespace lyr::os
{

/// A re-entrant lock: the owning thread may lock again and must unlock as often.
class MutexImpl
{
public:
    MutexImpl() = default;
    MutexImpl(const MutexImpl&) = delete;
    MutexImpl& operator=(const MutexImpl&) = delete;

    void lock();
    void unlock();
    /// Takes the lock without waiting; false when another thread holds it.
    bool tryLock();

private:
    std::recursive_mutex m_mutex;
};

}
