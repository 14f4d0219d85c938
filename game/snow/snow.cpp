#include "game/snow/snow.h"

#include "game/game.h"
#include "game/gameplayprocess.h"

namespace game::snow
{

Snow::Snow() = default;

Snow::~Snow() = default;

void Snow::report(double remaining) const
{
    if (m_game) {
        m_game->gameplayProcess()->onRemainingTimeUpdated(remaining, m_time_to_finish);
    }
}

void Snow::reset()
{
    m_emit = false;
}

void Snow::start()
{
    m_enabled = true;
    m_level_timer.start();
    if (m_emit) {
        m_emission_timer.start();
    }
    if (m_paused) {
        runningTimer().pause();
    }
}

void Snow::pause()
{
    m_paused = true;
    lyr::PausableTimer& timer = runningTimer();
    if (timer.started()) {
        timer.pause();
    }
}

void Snow::resume()
{
    m_paused = false;
    // A timer that never started must not start now.
    lyr::PausableTimer& timer = runningTimer();
    if (timer.started()) {
        timer.resume();
    }
}

void Snow::process()
{
    if (!m_enabled || m_emit) {
        return;
    }
    const double elapsed = m_level_timer.elapsed() + m_start_time;
    if (elapsed < m_time_to_finish) {
        report(m_time_to_finish - elapsed);
        return;
    }
    // The time is up: the snow would start here.
    m_start_time = 0.0;
    m_emit = true;
    m_emission_timer.start();
    if (m_paused) {
        m_emission_timer.pause();
    }
    report(0.0);
}

double Snow::elapsedTime() const
{
    return m_emit ? m_time_to_finish : m_level_timer.elapsed();
}

void Snow::resetTimeToFinish()
{
    report(m_time_to_finish);
    m_emit = false;
    m_level_timer.start();
    if (m_paused) {
        m_level_timer.pause();
    }
    m_start_time = 0.0;
}

void Snow::setTimeToFinishLevel(double time)
{
    m_time_to_finish = time;
    report(m_emit ? 0.0 : time - m_start_time);
}

lyr::Pair<bool, double> Snow::currentState() const
{
    const lyr::PausableTimer& timer = m_emit ? m_emission_timer : m_level_timer;
    return lyr::Pair<bool, double>{m_emit, timer.elapsed() + m_start_time};
}

void Snow::loadFromState(const lyr::Pair<bool, double>& state)
{
    m_emit = state.first;
    m_start_time = state.second;
    report(m_emit ? 0.0 : m_time_to_finish - m_start_time);
}

void Snow::forcePauseTimer()
{
    m_level_timer.pause();
}

void Snow::onLanguageChanged()
{
}

void Snow::setLabelProperties(double time, int blinkFrequency, const lyr::AColor& color,
                              const lyr::Vector<lyr::String>& texts, const lyr::String& font, unsigned int size)
{
    m_label_time = time;
    m_label_blink_frequency = blinkFrequency;
    m_label_color = color;
    m_label_texts = texts;
    m_label_font = font;
    m_label_font_size = size;
}

void Snow::setMinSpeed(const lyr::Point2D& velocity, const lyr::Point2D& amplitude, const lyr::Point2D& period,
                       const lyr::Point2D& phase)
{
    m_min_speed = lyr::Vector<lyr::Point2D>{velocity, amplitude, period, phase};
}

void Snow::setMaxSpeed(const lyr::Point2D& velocity, const lyr::Point2D& amplitude, const lyr::Point2D& period,
                       const lyr::Point2D& phase)
{
    m_max_speed = lyr::Vector<lyr::Point2D>{velocity, amplitude, period, phase};
}

void Snow::setEmitFrequencyTimeDistribution(double minimum, double maximum)
{
    m_emit_frequency = lyr::Pair<double, double>{minimum, maximum};
}

void Snow::setAmountDistribution(unsigned int minimum, unsigned int maximum)
{
    m_amount = lyr::Pair<unsigned int, unsigned int>{minimum, maximum};
}

} // namespace game::snow
