#include "threads/timer.h"

#include "os/timerimpl.h"

namespace lyr
{

Timer::Timer(const os::Clock* clock) : m_impl(new os::TimerImpl(clock))
{
}

Timer::Timer(const Timer& other) : m_impl(new os::TimerImpl(*other.m_impl))
{
}

Timer& Timer::operator=(const Timer& other)
{
    if (this != &other)
        *m_impl = *other.m_impl;
    return *this;
}

Timer::~Timer()
{
    delete m_impl;
}

void Timer::start()
{
    m_impl->start();
}

void Timer::stop()
{
    m_impl->stop();
}

double Timer::elapsed() const
{
    return m_impl->elapsed();
}

void Timer::restartFromStop()
{
    m_impl->restartFromStop();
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
