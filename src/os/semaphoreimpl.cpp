/*
 * Counts free units under one mutex and parks takers on a condition variable until a release
 * raises the count. Both ways of taking a unit test the count in the wait predicate, so a spurious
 * wake-up just waits again. Refusal is settled in the constructor and never changes, so checking
 * it needs no lock.
 */
#include "os/semaphoreimpl.h"

#include <chrono>
#include <cstdint>

namespace lyr::os
{

namespace
{
bool refusedSemaphore(unsigned int initial, unsigned int maximum)
{
    return maximum == 0 || maximum > static_cast<unsigned int>(INT32_MAX) || initial > maximum;
}
}

SemaphoreImpl::SemaphoreImpl(unsigned int initial, unsigned int maximum)
    : m_maximum(maximum), m_refused(refusedSemaphore(initial, maximum)), m_count(m_refused ? 0 : initial)
{
}

void SemaphoreImpl::consume(unsigned int n)
{
    if (m_refused)
        return;
    std::unique_lock<std::mutex> guard(m_mutex);
    // The lock is given up during each wait, so a caller asking for 3 units with 2 free takes
    // those 2 and then blocks while holding them.
    for (unsigned int i = 0; i < n; ++i)
    {
        ++m_waiters;
        m_available.wait(guard, [this] { return m_count > 0; });
        --m_waiters;
        --m_count;
    }
}

bool SemaphoreImpl::tryConsume(unsigned int milliseconds)
{
    if (m_refused)
        return true;
    std::unique_lock<std::mutex> guard(m_mutex);
    ++m_waiters;
    const bool available =
        m_available.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return m_count > 0; });
    --m_waiters;
    if (available)
        --m_count;
    return available;
}

void SemaphoreImpl::release(unsigned int n)
{
    if (m_refused || n == 0)
        return;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Subtracting cannot wrap because m_count never exceeds m_maximum: with a count of 3 and a
        // maximum of 5, n = 3 is above 2 and adds nothing.
        if (n > m_maximum - m_count)
            return;
        m_count += n;
    }
    if (n == 1)
        m_available.notify_one();
    else
        m_available.notify_all();
}

int SemaphoreImpl::value() const
{
    if (m_refused)
        return static_cast<int>(m_maximum);
    std::lock_guard<std::mutex> guard(m_mutex);
    return static_cast<int>(m_count);
}

int SemaphoreImpl::waiters() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_waiters;
}

}
