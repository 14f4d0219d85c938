/*
 * Supplies the default clock, which can be swapped atomically at run time, and the steady clock
 * used when none is installed.
 */
#include "os/clock.h"

#include <chrono>

namespace lyr::os
{

namespace
{
std::atomic<const Clock*> current_clock{nullptr};
}

const Clock* Clock::current()
{
    const Clock* c = current_clock.load(std::memory_order_acquire);
    return c ? c : SteadyClock::instance();
}

const Clock* Clock::setCurrent(const Clock* c)
{
    // Returns null if no clock was installed, which ScopedClock can pass back to restore the
    // steady clock.
    const Clock* previous = current_clock.exchange(c, std::memory_order_acq_rel);
    return previous;
}

int64_t SteadyClock::frequency() const
{
    // Must match the nanosecond unit of counter().
    return 1000000000;
}

int64_t SteadyClock::counter() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

const SteadyClock* SteadyClock::instance()
{
    static const SteadyClock clock;
    return &clock;
}

}
