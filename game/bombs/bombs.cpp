#include "game/bombs/bombs.h"

namespace game::bombs
{

Bombs::Bombs() = default;

Bombs::~Bombs() = default;

void Bombs::reset()
{
}

void Bombs::process()
{
}

void Bombs::pause()
{
    m_paused = true;
}

void Bombs::resume()
{
    m_paused = false;
}

void Bombs::renderDebugShapes()
{
}

bool Bombs::isPendingBomb() const
{
    return false;
}

void Bombs::tryInvokeBomb()
{
}

void Bombs::killByBody(lyr::p2d::Body*)
{
}

void Bombs::markAllRocketsAsDead()
{
}

void Bombs::setSpriteParameters(const lyr::Vector<lyr::String>& frames, double value1, double value2,
                                double value3, double value4, double value5)
{
    m_frames = frames;
    m_sprite_values = lyr::Vector<double>{value1, value2, value3, value4, value5};
}

void Bombs::setRocketEmitProperties(double speed, double interval)
{
    m_rocket_speed = speed;
    m_rocket_interval = interval;
}

void Bombs::setRocketExplosionProperties(double time, unsigned int transitions)
{
    m_explosion_time = time;
    m_explosion_transitions = transitions;
}

void Bombs::setBezierPivotVectors(const lyr::Point2D& first, const lyr::Point2D& second)
{
    m_bezier_first = first;
    m_bezier_second = second;
}

} // namespace game::bombs
