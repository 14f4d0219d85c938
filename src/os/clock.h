#pragma once

#include <atomic>
#include <cstdint>

namespace lyr::os
{

/// A monotonic counter with a frequency, in the manner of a high-resolution performance counter.
class Clock
{
public:
    virtual ~Clock() = default;
    /// Counts per second.
    virtual int64_t frequency() const = 0;
    virtual int64_t counter() const = 0;

    /// The clock that timers built without one use: the steady clock unless a test installed another.
    static const Clock* current();
    /// Installs c as the default clock (null restores the steady clock); returns the previous one.
    static const Clock* setCurrent(const Clock* c);
};

/// std::chrono::steady_clock in nanoseconds.
class SteadyClock : public Clock
{
public:
    int64_t frequency() const override;
    int64_t counter() const override;
    static const SteadyClock* instance();
};

/// A clock that moves only when told to (tests); counts microseconds.
class ManualClock : public Clock
{
public:
    int64_t frequency() const override { return 1000000; }
    int64_t counter() const override { return m_counter.load(); }
    void advance(double milliseconds) { m_counter += static_cast<int64_t>(milliseconds * 1000.0); }
    void set(double milliseconds) { m_counter = static_cast<int64_t>(milliseconds * 1000.0); }

private:
    std::atomic<int64_t> m_counter{0};
};

/// Installs a clock as the default for the lifetime of the guard (tests).
class ScopedClock
{
public:
    explicit ScopedClock(const Clock* c) : m_previous(Clock::setCurrent(c)) {}
    ~ScopedClock() { Clock::setCurrent(m_previous); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    const Clock* m_previous;
};

}
