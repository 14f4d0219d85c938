#pragma once

namespace lyr
{

namespace os
{
class SemaphoreImpl;
}

/// A counting semaphore with a maximum. A semaphore the system would refuse (initial above maximum, maximum 0)
/// still exists: consume returns at once, release adds nothing, value reports the maximum.
class Semaphore
{
public:
    Semaphore(unsigned int initial, unsigned int maximum);
    /// A new, independent semaphore with count 0 and maximum 32767.
    Semaphore(const Semaphore&);
    /// Changes nothing.
    Semaphore& operator=(const Semaphore&);
    virtual ~Semaphore();

    /// Takes n units, one at a time, each time waiting without limit.
    void consume(unsigned int n);
    /// Takes one unit, waiting at most milliseconds; false when none came (a refused semaphore gives true).
    bool tryConsume(unsigned int milliseconds);
    /// Adds n units in one step; nothing when the count would pass the maximum.
    void release(unsigned int n);
    /// The current count; the maximum for a refused semaphore.
    int value() const;
    /// Threads blocked in consume right now (diagnostics and tests).
    int waiters() const;
    /// Whether the system would refuse this semaphore (consume returns at once).
    bool refused() const;

private:
    os::SemaphoreImpl* m_impl;
};

}
