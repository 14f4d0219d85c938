/*
 * Wraps a recursive mutex with a record of its owner and a timed lock built from try_lock and a
 * condition variable. m_depth counts nested locks and changes only while the mutex is held; the
 * first lock sets m_owner and the last unlock clears it.
 */
#include "os/muteximpl.h"

#include <chrono>

namespace lyr::os
{

void MutexImpl::taken()
{
    if (m_depth++ == 0)
        m_owner.store(std::this_thread::get_id());
}

void MutexImpl::lock()
{
    m_mutex.lock();
    taken();
}

void MutexImpl::unlock()
{
    // Settled before m_mutex is released: afterwards another thread may hold it, and clearing
    // m_owner then would wipe that thread's id.
    const bool released = --m_depth == 0;
    if (released)
        m_owner.store(std::thread::id());
    m_mutex.unlock();
    if (released && m_timed_waiters.load() > 0)
    {
        {
            std::lock_guard<std::mutex> guard(m_release_mutex);
            ++m_releases;
        }
        m_released.notify_all();
    }
}

bool MutexImpl::tryLock()
{
    if (!m_mutex.try_lock())
        return false;
    taken();
    return true;
}

bool MutexImpl::tryLockFor(unsigned int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Counted before the attempt, so that a release after a failed attempt signals (at worst the wait ends at the
    // deadline and the caller tries again).
    ++m_timed_waiters;
    bool locked = false;
    for (;;)
    {
        // The count is read before try_lock, so a release signalled between a failed attempt and
        // the wait has already changed it, and the wait returns at once.
        unsigned long seen = 0;
        {
            std::lock_guard<std::mutex> guard(m_release_mutex);
            seen = m_releases;
        }
        if ((locked = m_mutex.try_lock()))
            break;
        std::unique_lock<std::mutex> guard(m_release_mutex);
        if (!m_released.wait_until(guard, deadline, [&] { return m_releases != seen; }))
        {
            guard.unlock();
            locked = m_mutex.try_lock();
            break;
        }
    }
    --m_timed_waiters;
    if (locked)
        taken();
    return locked;
}

}
