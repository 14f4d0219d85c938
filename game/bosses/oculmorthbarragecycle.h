#pragma once

#include "game/bosses/oculmorthaction.h"
#include "game/bosses/oculmortheyes.h"
#include "game/bosses/oculmorthoptions.h"

#include "core/maybe.h"
#include "threads/timer.h"

namespace game::bullets
{
class BulletRegistry;
}

namespace game::bosses
{

/// Gives the boss's eye at the sprite index (0 to 4) the behaviour and draws its look at once; other indexes have
/// no behaviour and are left alone.
void turnEye(OculMorth* boss, unsigned int eye, const EyeBehaviourState& state);

/// The timed waves shared by the second boss's tracking spread and angular barrages: wave n of a cycle is due at
/// n x interval, the cycle lasts count x interval + delay and repeats until the damage taken during the action reaches
/// the record's threshold. A frame that crosses the cycle's end fires the last wave first, so it is never lost.
class OculMorthBarrageCycle : public OculMorthAction
{
public:
    ~OculMorthBarrageCycle() override;

    void pause() override;
    void resume() override;
    void start(OculMorth* boss, const OnFinish& onFinish) override;
    /// "time", "damage_taken", "last_wave_exists" and "last_wave".
    picojson::value save() const override;
    void load(OculMorth* boss, const picojson::value& state, const lyr::Size2D& size,
              const OnFinish& onFinish) override;
    void process() override;
    /// Forgets the damage, the last wave and the carried time and stops the timer; no callback.
    void cancel(OculMorth* boss) override;
    void startExecuting() override;
    /// True without a record or once the damage has reached the record's threshold.
    bool finished() const override;

    /// Time within the current cycle (carried offset plus the timer), ms.
    double cycleTime() const;
    /// The number of the last wave fired in this cycle, when one was.
    const lyr::Maybe<unsigned int>& lastWave() const { return m_last_wave; }
    const TrackingSpreadBarrageAttackOptions* options() const { return m_options; }
    /// The index of the record in the statics.
    int optionsIndex() const { return m_options_index; }

protected:
    /// script: evaluated each time the action starts executing (the boss's backdrop colour).
    OculMorthBarrageCycle(const lyr::String& name, int optionsIndex, const char* script);

    /// The end of a cycle reached at time t (before the remainder is taken): fires what the class fires there and
    /// tells whether it played the wave sound.
    virtual bool fireCycleEnd(double t) = 0;
    /// Fires wave number wave (from 1) at the cycle time t.
    virtual void fireWave(unsigned int wave, double t) = 0;
    /// Called every frame once the first interval of the cycle has passed, with the cycle's progress.
    virtual void turnEyes(double progress);

    bullets::BulletRegistry* registry() const;
    void playWaveSound() const;
    /// Whether the record's interval and count make a cycle.
    bool hasCycle() const;

    const TrackingSpreadBarrageAttackOptions* m_options = nullptr;
    int m_options_index = 0;
    lyr::PausableTimer m_timer;
    double m_time_offset = 0.0;
    lyr::Maybe<unsigned int> m_last_wave;

private:
    void lookUpOptions();
    void stopTimer();

    const char* m_script;
};

} // namespace game::bosses
