#include "game/snow/snow.h"

namespace game::snow
{

Snow::Snow() = default;

Snow::~Snow() = default;

void Snow::reset()
{
}

void Snow::start()
{
}

void Snow::pause()
{
    m_paused = true;
}

void Snow::resume()
{
    m_paused = false;
}

void Snow::process()
{
}

double Snow::elapsedTime() const
{
    return 0.0;
}

void Snow::resetTimeToFinish()
{
}

void Snow::setTimeToFinishLevel(double time)
{
    m_time_to_finish = time;
}

lyr::Pair<bool, double> Snow::currentState() const
{
    return lyr::Pair<bool, double>{m_emit, m_start_time};
}

void Snow::loadFromState(const lyr::Pair<bool, double>& state)
{
    m_emit = state.first;
    m_start_time = state.second;
}

void Snow::forcePauseTimer()
{
}

void Snow::onLanguageChanged()
{
}

void Snow::setLabelProperties(double, int, const lyr::AColor&, const lyr::Vector<lyr::String>& texts,
                              const lyr::String&, unsigned int)
{
    m_label_texts = texts;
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
