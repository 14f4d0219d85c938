// Stand-in until subsystem 12: the homing ball effect's settings, kept as scripts give them; it leaves out the effect (the ball never homes).
#pragma once

#include "core/lyrstring.h"
#include "core/vector.h"

namespace game::balleffects
{

/// Steers the ball toward the nearest target for a while.
class HomingBallEffect
{
public:
    HomingBallEffect();
    HomingBallEffect(const HomingBallEffect&) = delete;
    HomingBallEffect& operator=(const HomingBallEffect&) = delete;
    ~HomingBallEffect();

    /// The effect's class name, under which the ball registers it.
    static const lyr::String& className();

    void initAnimationProperties(const lyr::Vector<lyr::String>& frames, double time);
    void initImpulseProperties(double value1, double value2, unsigned int count, const lyr::String& name);
    void initParticleProperties(double value1, double value2, double value3, unsigned int count, double value4,
                                double value5);

    const lyr::Vector<lyr::String>& frames() const { return m_frames; }
    double frameTime() const { return m_frame_time; }
    const lyr::Vector<double>& impulseValues() const { return m_impulse_values; }
    unsigned int impulseCount() const { return m_impulse_count; }
    const lyr::String& impulseName() const { return m_impulse_name; }
    const lyr::Vector<double>& particleValues() const { return m_particle_values; }
    unsigned int particleCount() const { return m_particle_count; }

private:
    lyr::Vector<lyr::String> m_frames;
    double m_frame_time = 0.0;
    lyr::Vector<double> m_impulse_values;
    unsigned int m_impulse_count = 0;
    lyr::String m_impulse_name;
    lyr::Vector<double> m_particle_values;
    unsigned int m_particle_count = 0;
};

} // namespace game::balleffects
