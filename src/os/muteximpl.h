#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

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
    /// Takes the lock, waiting at most milliseconds; false when another thread still holds it.
    bool tryLockFor(unsigned int milliseconds);
    /// True when the calling thread holds the lock.
    bool heldByCurrentThread() const { return m_owner.load() == std::this_thread::get_id(); }

private:
    void taken();

    std::recursive_mutex m_mutex;
    // Written only by the holder while it holds m_mutex; read by any thread.
    std::atomic<std::thread::id> m_owner{};
    int m_depth = 0;  // guarded by m_mutex
    // Timed waiters sleep on m_released, which every full unlock signals while one waits. (A timed standard mutex
    // would do, but its timed lock is invisible to ThreadSanitizer.)
    std::atomic<int> m_timed_waiters{0};
    std::mutex m_release_mutex;
    std::condition_variable m_released;
    unsigned long m_releases = 0;  // guarded by m_release_mutex
};

}
