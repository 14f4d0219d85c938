/*
 * Takes pairs of frequency and counter samples from a clock and turns the counter difference into
 * milliseconds on request.
 */
#include "os/timerimpl.h"

#include "os/clock.h"

#include <algorithm>

namespace lyr::os
{

TimerImpl::TimerImpl(const Clock* clock) : m_clock(clock)
{
    start();
    m_stop_frequency = m_start_frequency;
    m_stop_counter = m_start_counter;
}

const Clock* TimerImpl::clock() const
{
    return m_clock ? m_clock : Clock::current();
}

void TimerImpl::start()
{
    const Clock* c = clock();
    m_start_frequency = c->frequency();
    m_start_counter = c->counter();
}

void TimerImpl::stop()
{
    const Clock* c = clock();
    m_stop_frequency = c->frequency();
    m_stop_counter = c->counter();
}

double TimerImpl::elapsed() const
{
    m_elapsed_frequency = clock()->frequency();
    const int64_t frequency = std::max({m_start_frequency, m_stop_frequency, m_elapsed_frequency});
    // The counters are subtracted as integers before the conversion to double, so large readings
    // keep their precision: 500 ticks at a frequency of 1000 give 500 ms.
    return static_cast<double>(m_stop_counter - m_start_counter) / static_cast<double>(frequency) * 1000.0;
}

void TimerImpl::restartFromStop()
{
    m_start_frequency = m_stop_frequency;
    m_start_counter = m_stop_counter;
}

}
