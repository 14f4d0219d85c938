#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace lyr::os
{

/// A counting semaphore whose count never exceeds a maximum.
/// A semaphore that cannot exist (initial count above the maximum, a maximum of 0 or above INT32_MAX)
/// is "refused": consume returns at once, release adds nothing and value reports the maximum.
class SemaphoreImpl
{
public:
    SemaphoreImpl(unsigned int initial, unsigned int maximum);
    SemaphoreImpl(const SemaphoreImpl&) = delete;
    SemaphoreImpl& operator=(const SemaphoreImpl&) = delete;

    /// Takes n units one at a time, waiting without limit for each.
    void consume(unsigned int n);
    /// Takes one unit, waiting at most milliseconds; false when none came.
    bool tryConsume(unsigned int milliseconds);
    /// Adds n units at once; adds nothing when the count would pass the maximum.
    void release(unsigned int n);
    /// The current count; the maximum when the count is at the maximum or the semaphore was refused.
    int value() const;
    /// Threads blocked in consume right now (diagnostics and tests).
    int waiters() const;
    bool refused() const { return m_refused; }
    uint32_t maximum() const { return m_maximum; }

private:
    const uint32_t m_maximum;
    const bool m_refused;
    mutable std::mutex m_mutex;
    std::condition_variable m_available;
    uint32_t m_count;   // guarded by m_mutex
    int m_waiters = 0;  // guarded by m_mutex
};

}
