#include "os/timerimpl.h"

#include "os/clock.h"

#include <algorithm>

namespace lyr::os
{

TimerImpl::TimerImpl(const Clock* clock) : m_clock(clock ? clock : Clock::current())
{
    start();
    m_stop_frequency = m_start_frequency;
    m_stop_counter = m_start_counter;
}

void TimerImpl::start()
{
    m_start_frequency = m_clock->frequency();
    m_start_counter = m_clock->counter();
}

void TimerImpl::stop()
{
    m_stop_frequency = m_clock->frequency();
    m_stop_counter = m_clock->counter();
}

double TimerImpl::elapsed() const
{
    m_elapsed_frequency = m_clock->frequency();
    const int64_t frequency = std::max({m_start_frequency, m_stop_frequency, m_elapsed_frequency});
    return static_cast<double>(m_stop_counter - m_start_counter) / static_cast<double>(frequency) * 1000.0;
}

void TimerImpl::restartFromStop()
{
    m_start_frequency = m_stop_frequency;
    m_start_counter = m_stop_counter;
}

}
