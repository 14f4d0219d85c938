#pragma once

#include "game/bosses/oculmorthaction.h"
#include "game/bosses/oculmorthlaserbeams.h"

#include "core/lyrstring.h"
#include "threads/timer.h"

namespace lyr
{
class Scene;
}

namespace game::bosses
{

/// The top eye's laser: the first magic circle charges, then one beam (two for the third kind) leaves the top eye and
/// sweeps once across the floor in the configured time, hurting the player on contact.
class OculMorthSingleEyeLaser : public OculMorthAction
{
public:
    /// 0 sweeps from the left edge to the right margin, 1 from the right edge to the left margin, 2 both edges
    /// towards the middle at once.
    enum AttackType : unsigned int
    {
        LeftToRight = 0,
        RightToLeft = 1,
        BothToMiddle = 2
    };
    enum Phase : unsigned int
    {
        Charge = 0,
        Sweep = 1
    };

    OculMorthSingleEyeLaser(const lyr::String& name, AttackType type);
    ~OculMorthSingleEyeLaser() override;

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

    /// The beams at the top eye, pointing down, in the scene; then aimed for the saved time.
    void runBeams();
    /// Starts the sweep's timer and firing sound (after runBeams when run), or finishes when there is nothing to sweep.
    void startMovingBeams(bool run);
    void updateBeamAngles(double t);
    void checkBeamCollisions();

    AttackType attackType() const { return m_type; }
    unsigned int phase() const { return m_phase; }
    double sweepTime() const { return m_timer.elapsed() + m_saved_time; }
    bool circleFinished() const { return m_circle_finished; }
    double circleStartTime() const { return m_circle_start_time; }
    OculMorthBeam* beam(unsigned int i) const { return m_beams.beam(i); }
    const OculMorthLaserBeams& beams() const { return m_beams; }

private:
    double duration() const;
    void startTimer();
    void aimBeamsAtEye();

    OculMorthLaserBeams m_beams;
    double m_circle_start_time = 0.0;
    bool m_circle_finished = false;
    lyr::PausableTimer m_timer;
    double m_saved_time = 0.0;
    bool m_timer_paused = false;
    unsigned int m_phase = Charge;
    AttackType m_type;
};

} // namespace game::bosses
