// Stand-in until subsystem 12: the homing ball effect's settings, kept as scripts give them, on the real effect base; it leaves out the effect itself: finished at once, nothing saved, restored or drawn.
#pragma once

#include "game/balleffects/balleffect.h"

#include "core/lyrstring.h"
#include "core/vector.h"

namespace game::balleffects
{

/// Steers the ball toward the nearest target for a while.
class HomingBallEffect : public BallEffect
{
public:
    HomingBallEffect();
    ~HomingBallEffect() override;

    LYR_CLASS_METADATA("game::balleffects::HomingBallEffect", game::balleffects::BallEffect)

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

    void render() override;
    void process(GameplayProcess* process, game::Ball* ball) override;
    void start() override;
    void pause() override;
    void resume() override;
    void resetEffect() override;
    /// True at once.
    bool isFinished() const override;
    void clear() override;
    /// An empty object.
    picojson::value serialize() const override;
    void deserialize(const picojson::value& saved, GameplayProcess* process,
                     const lyr::Size2D& savedScreenSize) override;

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

LYR_DB_TYPENAME("game::balleffects::HomingBallEffect", true, game::balleffects::HomingBallEffect);
