#pragma once

#include "game/bosses/ombraskaction.h"

#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "threads/timer.h"

class Game;
class GameplayProcess;

namespace lyr::animations
{
class Animation;
class Instance;
} // namespace lyr::animations

namespace game::bosses
{

/// The first boss's bullet sweep as a ball: it spins in place and, from a delay on, fires one bullet per wave at the
/// next angle of an arc under it; it ends when the underlay's spin ends.
class OmbraskBallBulletAttack : public OmbraskAction
{
public:
    OmbraskBallBulletAttack();
    /// Takes its instances out of the animations process: nothing calls a deleted action.
    ~OmbraskBallBulletAttack() override;

    void pause() override;
    void resume() override;
    void start(Ombrask* boss, const OnFinish& onFinish) override;
    picojson::value save() const override;
    void load(Ombrask* boss, const picojson::value& saved, const lyr::Size2D& savedScreenSize,
              const OnFinish& onFinish) override;
    void process() override;
    void cancel(Ombrask* boss) override;
    void startExecuting() override;

    void init(GameplayProcess* process, double delay, double speed, const lyr::String& type, unsigned int waveCount,
              double waveDelay, double radius, double angleOffset);
    void initAttackState(double mainStartTime, double underlayStartTime);

    bool executing() const { return m_executing; }
    unsigned int firedWaves() const { return m_fired; }

private:
    Game* game() const;

    lyr::Ref<lyr::animations::Instance> m_main;
    lyr::Ref<lyr::animations::Instance> m_underlay;
    lyr::animations::Animation* m_spin = nullptr;
    bool m_executing = false;
    double m_delay = 0.0;
    double m_speed = 0.0;
    lyr::String m_bullet_type;
    double m_radius = 0.0;
    double m_angle_offset = 0.0;
    unsigned int m_wave_count = 0;
    double m_wave_delay = 0.0;
    double m_time_offset = 0.0;
    lyr::PausableTimer m_timer;
    Ombrask* m_boss = nullptr;
    OnFinish m_on_finish;
    GameplayProcess* m_process = nullptr;
    unsigned int m_fired = 0;
};

} // namespace game::bosses
