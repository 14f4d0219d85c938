#include "game/balleffects/homingballeffect.h"

namespace game::balleffects
{

HomingBallEffect::HomingBallEffect() = default;

HomingBallEffect::~HomingBallEffect() = default;

void HomingBallEffect::initAnimationProperties(const lyr::Vector<lyr::String>& frames, double time)
{
    m_frames = frames;
    m_frame_time = time;
}

void HomingBallEffect::initImpulseProperties(double value1, double value2, unsigned int count,
                                             const lyr::String& name)
{
    m_impulse_values = lyr::Vector<double>{value1, value2};
    m_impulse_count = count;
    m_impulse_name = name;
}

void HomingBallEffect::initParticleProperties(double value1, double value2, double value3, unsigned int count,
                                              double value4, double value5)
{
    m_particle_values = lyr::Vector<double>{value1, value2, value3, value4, value5};
    m_particle_count = count;
}

void HomingBallEffect::render()
{
}

void HomingBallEffect::process(GameplayProcess*, game::Ball*)
{
}

void HomingBallEffect::start()
{
}

void HomingBallEffect::pause()
{
}

void HomingBallEffect::resume()
{
}

void HomingBallEffect::resetEffect()
{
}

bool HomingBallEffect::isFinished() const
{
    return true;
}

void HomingBallEffect::clear()
{
    leaveScene();
}

picojson::value HomingBallEffect::serialize() const
{
    return picojson::value(picojson::object());
}

void HomingBallEffect::deserialize(const picojson::value&, GameplayProcess*, const lyr::Size2D&)
{
}

} // namespace game::balleffects
