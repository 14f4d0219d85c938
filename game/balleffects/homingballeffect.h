#pragma once

#include "game/balleffects/balleffect.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"
#include "scene/sprite2d.h"
#include "threads/timer.h"

#include <random>

namespace game::balleffects
{

/// For a set time turns the ball toward the nearest target with a few timed impulses that also add speed, and
/// leaves a fading trail of animated sparks behind it. Saved and restored with the ball.
class HomingBallEffect : public BallEffect
{
public:
    /// One spark of the trail: its age is its time plus its timer's elapsed time.
    struct ParticleState
    {
        double time = 0.0;
        lyr::PausableTimer timer;
        lyr::Point2D point;
        lyr::Point2D velocity;

        double age() const { return time + timer.elapsed(); }
    };

    /// The generator seeded once from the game's random device; the particle sprite made.
    HomingBallEffect();
    ~HomingBallEffect() override;

    LYR_CLASS_METADATA("game::balleffects::HomingBallEffect", game::balleffects::BallEffect)

    /// The sparks' frames (sprite options names) and the time to show them all once, ms.
    void initAnimationProperties(const lyr::Vector<lyr::String>& frames, double cycleTime);
    /// The effect's duration (ms), the speed each impulse adds, the number of impulses and their sound.
    void initImpulseProperties(double duration, double speed, unsigned int count, const lyr::String& sound);
    /// The sparks' lifetime and the time between emissions (ms), their speed, the most made per emission and
    /// the spread of their directions around the trail (two angles in radians, in either order).
    void initParticleProperties(double lifetime, double interval, double speed, unsigned int perEmission,
                                double deviation1, double deviation2);

    const lyr::Vector<lyr::String>& frames() const { return m_frames; }
    double cycleTime() const { return m_cycle_time; }
    double duration() const { return m_duration; }
    double impulseSpeed() const { return m_impulse_speed; }
    unsigned int impulseCount() const { return m_impulse_count; }
    const lyr::String& impulseSound() const { return m_impulse_sound; }
    double particleLifetime() const { return m_particle_lifetime; }
    double emissionInterval() const { return m_emission_interval; }
    double particleSpeed() const { return m_particle_speed; }
    unsigned int particlesPerEmission() const { return m_particles_per_emission; }
    double smallestDeviation() const { return m_smallest_deviation; }
    double largestDeviation() const { return m_largest_deviation; }

    unsigned int impulsesSent() const { return m_impulses_sent; }
    double mainTime() const { return m_saved_main_time + m_main_timer.elapsed(); }
    double particleTime() const { return m_saved_particle_time + m_particle_timer.elapsed(); }
    const lyr::Vector<ParticleState>& particles() const { return m_particles; }
    lyr::Sprite2D* particleSprite() const { return m_sprite; }
    /// Seeds the generator anew (tests).
    void reseedGenerator(uint32_t seed) { m_generator.seed(seed); }

    /// Ages, fades, animates, moves and draws the sparks; those past their lifetime go.
    void render() override;
    void setScene(lyr::Scene* scene) override;
    void onAddedToScene() override;
    void rendererChanged() override;

    /// Impulses at their times and sparks at every emission interval; nothing while paused or before the battle.
    void process(GameplayProcess* process, game::Ball* ball) override;
    void start() override;
    void pause() override;
    void resume() override;
    /// No progress, no sparks; the settings stay.
    void resetEffect() override;
    bool isFinished() const override;
    void clear() override;
    /// {"main_time", "particle_time", "impulses_sent", "states"}.
    picojson::value serialize() const override;
    void deserialize(const picojson::value& saved, GameplayProcess* process,
                     const lyr::Size2D& savedScreenSize) override;

private:
    /// A uniform value in [0, 1) from two 32-bit draws.
    double uniform();
    /// A uniform pick in [0, n) by rejection.
    uint32_t pick(uint32_t n);
    void emit(game::Ball* ball);
    /// The frames' options, looked up once per frame list.
    const lyr::Vector<const lyr::Sprite2D::Options*>& frameOptions();

    double m_saved_main_time = 0.0;
    lyr::PausableTimer m_main_timer;
    double m_duration = 0.0;
    double m_impulse_speed = 0.0;
    unsigned int m_impulse_count = 0;
    unsigned int m_impulses_sent = 0;
    lyr::Vector<lyr::String> m_frames;
    double m_cycle_time = 0.0;
    double m_particle_lifetime = 0.0;
    double m_emission_interval = 0.0;
    double m_particle_speed = 0.0;
    unsigned int m_particles_per_emission = 0;
    double m_saved_particle_time = 0.0;
    lyr::PausableTimer m_particle_timer;
    std::mt19937 m_generator;
    double m_smallest_deviation = 0.0;
    double m_largest_deviation = 0.0;
    lyr::Vector<ParticleState> m_particles;
    lyr::Sprite2D* m_sprite = nullptr;
    lyr::String m_impulse_sound;
    lyr::Vector<const lyr::Sprite2D::Options*> m_frame_options;
    bool m_frame_options_found = false;
};

} // namespace game::balleffects

LYR_DB_TYPENAME("game::balleffects::HomingBallEffect", true, game::balleffects::HomingBallEffect);
