#pragma once

#include "game/bosses/oculmorthaction.h"
#include "game/bosses/oculmorthlaserbeams.h"

#include "core/vector.h"
#include "threads/timer.h"

namespace lyr
{
class Scene;
}

namespace game::bosses
{

/// Every eye's laser at once: the magic circles charge, a beam grows out of every eye, the beams sweep to and fro
/// across the floor for a number of periods while they hurt the player, and after a pause every eye fires a fan of
/// bullets at the player.
class OculMorthAllEyesLaserAttack : public OculMorthAction
{
public:
    enum Phase : unsigned int
    {
        Charge = 0,
        PowerUp = 1,
        Firing = 2,
        BulletWait = 3
    };

    OculMorthAllEyesLaserAttack();
    ~OculMorthAllEyesLaserAttack() override;

    void pause() override;
    void resume() override;
    void start(OculMorth* boss, const OnFinish& onFinish) override;
    picojson::value save() const override;
    void load(OculMorth* boss, const picojson::value& saved, const lyr::Size2D& savedScreenSize,
              const OnFinish& onFinish) override;
    void process() override;
    void cancel(OculMorth* boss) override;
    void startExecuting() override;
    bool finished() const override;
    void renderDebugShapes() override;

    /// Phase 1 from its start: the beams at the start width at every eye, the power-up sound.
    void startPoweringUpBeam();
    /// Aims the beams for the time t of the firing phase; the eyes look along their beams.
    void updateBeamAngles(double t);
    void checkBeamCollisions();
    /// The fan of bullets from every eye at the player.
    void spawnBullets() const;

    unsigned int phase() const { return m_phase; }
    /// The time of the current phase (ms).
    double phaseTime() const { return m_timer.elapsed() + m_saved_time; }
    /// The beams in use: one per eye sprite, at most five.
    unsigned int beamsInUse() const;
    OculMorthBeam* beam(unsigned int i) const { return m_beams.beam(i); }
    const OculMorthLaserBeams& beams() const { return m_beams; }
    const lyr::Vector<double>& circleStartTimes() const { return m_circle_start_times; }
    const lyr::Vector<bool>& circleFinished() const { return m_circle_finished; }

private:
    bool everyCircleFinished() const;
    void startTimer();
    void startFiring();
    /// Each beam in use leaves its eye's middle (at the width, when given).
    void aimBeamsAtEyes(const double* width);
    /// The beams in use, pointing down at the width from their eyes, in the scene and started.
    void showBeams(double width, lyr::Scene* in);
    void leaveCharge();

    OculMorthLaserBeams m_beams{5};
    lyr::Vector<double> m_circle_start_times;
    lyr::Vector<bool> m_circle_finished;
    lyr::PausableTimer m_timer;
    double m_saved_time = 0.0;
    /// The timer was paused with the game (a stopped timer stays stopped through a pause).
    bool m_timer_paused = false;
    unsigned int m_phase = Charge;
};

} // namespace game::bosses
