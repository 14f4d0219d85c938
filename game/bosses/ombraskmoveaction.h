#pragma once

#include "game/bosses/boss.h"
#include "game/bosses/bossrandom.h"
#include "game/bosses/ombraskaction.h"
#include "game/game.h"

#include "core/geometry2d.h"
#include "core/refcountable.h"
#include "threads/timer.h"

class GameplayProcess;

namespace lyr::animations
{
class Animation;
class Instance;
class OptionList;
} // namespace lyr::animations

namespace game::bosses
{

/// A straight move of the first boss at a constant speed to a random point inside its bounds, with a looped whoosh:
/// spinning as a ball, or start, middle and end pictures in the female and male forms.
class OmbraskMoveAction : public OmbraskAction
{
public:
    OmbraskMoveAction();
    /// Takes its instances out of the animations process and stops its whoosh.
    ~OmbraskMoveAction() override;

    void pause() override;
    void resume() override;
    void start(Ombrask* boss, const OnFinish& onFinish) override;
    picojson::value save() const override;
    void load(Ombrask* boss, const picojson::value& saved, const lyr::Size2D& savedScreenSize,
              const OnFinish& onFinish) override;
    void process() override;
    void cancel(Ombrask* boss) override;
    void startExecuting() override;

    /// Names the action, looks up the form's resting pictures and animations and keeps bounds, speed and radius.
    void init(GameplayProcess* process, const lyr::String& name, const lyr::String& mainSpriteVariable,
              const lyr::String& underlaySpriteVariable, unsigned int form, const lyr::Rect2D& bounds, double speed,
              double radius);
    /// A target for the move from the source point, each coordinate drawn apart (x first).
    void computeTargetPoint();

    bool executing() const { return m_executing; }
    int phase() const { return m_phase; }
    double duration() const { return m_duration; }
    const lyr::Point2D& sourcePoint() const { return m_source; }
    const lyr::Point2D& targetPoint() const { return m_target; }
    const lyr::Rect2D& bounds() const { return m_bounds; }
    void setSourcePoint(const lyr::Point2D& source) { m_source = source; }
    bool mirrored() const { return m_mirrored; }
    BossRandom& random() { return m_random; }
    /// The looped whoosh while the move holds it.
    irrklang::ISound* whoosh() const { return m_sound.get(); }

private:
    enum Pair
    {
        Middle = 0,
        Begin = 1,
        End = 2
    };

    Game* game() const;
    void initInstances(double mainStartTime, double underlayStartTime);
    void restoreSprites();
    void cancelCurrentAnimations();
    /// The pair the phase plays: the middle one in the ball form.
    Pair currentPair() const;
    void addPair(Pair pair);
    /// An animation's time; 0 without it.
    static double timeOf(const lyr::animations::Animation* animation);
    void finish();
    /// One coordinate of the target between lo and hi around s.
    double drawCoordinate(double s, double lo, double hi);

    lyr::Ref<lyr::animations::Instance> m_instances[3][2];
    lyr::animations::Animation* m_rotation = nullptr;
    lyr::animations::OptionList* m_lists[3][2] = {};
    Game::SpriteOptionsAndTexture m_main_rest;
    Game::SpriteOptionsAndTexture m_underlay_rest;
    lyr::Rect2D m_bounds;
    lyr::Point2D m_target;
    lyr::Point2D m_source;
    unsigned int m_form = 0;
    bool m_executing = false;
    int m_phase = 0;
    GameplayProcess* m_process = nullptr;
    double m_speed = 0.0;
    bool m_mirrored = false;
    double m_radius = 0.0;
    double m_duration = 0.0;
    BossRandom m_random;
    double m_time_offset = 0.0;
    lyr::PausableTimer m_timer;
    HeldSound m_sound;
    Ombrask* m_boss = nullptr;
    OnFinish m_on_finish;
};

} // namespace game::bosses
