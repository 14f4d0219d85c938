#pragma once

#include "game/bosses/boss.h"
#include "game/bosses/ombraskaction.h"

#include "core/geometry2d.h"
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

/// The first boss's charge as a ball: it swoops along two quarter ellipses down to the player's height plus an
/// offset and back up on the far side, spinning, with a looped whoosh; skipped when the player is too close.
class OmbraskBallAttackAction : public OmbraskAction
{
public:
    OmbraskBallAttackAction();
    /// Takes its instances out of the animations process and stops its whoosh.
    ~OmbraskBallAttackAction() override;

    void pause() override;
    void resume() override;
    void start(Ombrask* boss, const OnFinish& onFinish) override;
    picojson::value save() const override;
    void load(Ombrask* boss, const picojson::value& saved, const lyr::Size2D& savedScreenSize,
              const OnFinish& onFinish) override;
    void process() override;
    void cancel(Ombrask* boss) override;
    void startExecuting() override;

    void init(GameplayProcess* process, double speed, double minimumAttackRadius, double playerTopOffset,
              const lyr::Rect2D& bounds);
    /// Builds both arcs and the duration from the three points, and the two spin instances.
    void initAttackState(double mainStartTime, double underlayStartTime);

    bool executing() const { return m_executing; }
    double duration() const { return m_duration; }
    const lyr::Point2D& sourcePoint() const { return m_source; }
    const lyr::Point2D& targetPoint() const { return m_target; }
    const lyr::Point2D& endTargetPoint() const { return m_end_target; }
    const lyr::Rect2D& bounds() const { return m_bounds; }
    irrklang::ISound* whoosh() const { return m_sound.get(); }

private:
    Game* game() const;
    void removeInstances();
    void stopAtRest();

    lyr::Ref<lyr::animations::Instance> m_main;
    lyr::Ref<lyr::animations::Instance> m_underlay;
    lyr::animations::Animation* m_spin = nullptr;
    lyr::EllipticMovementProperties m_first;
    lyr::EllipticMovementProperties m_second;
    lyr::Point2D m_target;
    lyr::Point2D m_end_target;
    lyr::Point2D m_source;
    bool m_executing = false;
    GameplayProcess* m_process = nullptr;
    double m_speed = 0.0;
    double m_radius = 0.0;
    double m_duration = 0.0;
    double m_time_offset = 0.0;
    lyr::PausableTimer m_timer;
    HeldSound m_sound;
    Ombrask* m_boss = nullptr;
    OnFinish m_on_finish;
    double m_player_top_offset = 0.0;
    lyr::Rect2D m_bounds;
};

} // namespace game::bosses
