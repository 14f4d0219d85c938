/*
 * Measures time in two layers: Timer builds an os::TimerImpl inside its own byte array and
 * forwards to it, and PausableTimer sums Timer spans in m_accumulated, with flags telling whether
 * the last span is already in that sum.
 */
#include "threads/timer.h"

#include "os/timerimpl.h"

#include <new>

namespace lyr
{

static_assert(sizeof(os::TimerImpl) <= 48 && alignof(os::TimerImpl) <= 8, "Timer's storage holds a TimerImpl");

Timer::Timer(const os::Clock* clock)
{
    new (m_impl) os::TimerImpl(clock);
}

Timer::Timer(const Timer& other)
{
    new (m_impl) os::TimerImpl(other.impl());
}

Timer& Timer::operator=(const Timer& other)
{
    if (this != &other)
        impl() = other.impl();
    return *this;
}

Timer::~Timer()
{
    // Placement new made the object, so it has to be destroyed by hand.
    impl().~TimerImpl();
}

os::TimerImpl& Timer::impl()
{
    return *std::launder(reinterpret_cast<os::TimerImpl*>(m_impl));
}

const os::TimerImpl& Timer::impl() const
{
    return *std::launder(reinterpret_cast<const os::TimerImpl*>(m_impl));
}

void Timer::start()
{
    impl().start();
}

void Timer::stop()
{
    impl().stop();
}

double Timer::elapsed() const
{
    return impl().elapsed();
}

void Timer::restartFromStop()
{
    impl().restartFromStop();
}

PausableTimer::PausableTimer(const os::Clock* clock) : m_timer(clock)
{
}

void PausableTimer::start()
{
    m_accumulated = 0.0;
    m_timer.start();
    m_started = true;
    m_running = true;
    m_stopped = false;
}

void PausableTimer::pause()
{
    if (!m_started)
        start();
    if (!m_running)
        return;
    m_timer.stop();
    m_accumulated += m_timer.elapsed();
    m_running = false;
    m_stopped = false;
}

void PausableTimer::resume()
{
    if (m_running)
        return;
    m_timer.start();
    m_running = true;
    m_stopped = false;
}

void PausableTimer::stop()
{
    if (!m_started)
        start();
    // A repeated stop() gets past this test and moves the end of the last span: start at 0, stop
    // at 10 and again at 30 gives 30.
    if (!m_running && !m_stopped)
        return;  // paused
    m_timer.stop();
    m_running = false;
    m_stopped = true;
}

double PausableTimer::elapsed() const
{
    if (m_running)
    {
        // Closes the span, adds it and reopens at the same instant, so nothing is lost or counted
        // twice: readings at 10 and 25 ms add 10, then 15.
        m_timer.stop();
        m_accumulated += m_timer.elapsed();
        m_timer.restartFromStop();
        return m_accumulated;
    }
    if (m_stopped)
        return m_accumulated + m_timer.elapsed();
    return m_accumulated;
}

}
