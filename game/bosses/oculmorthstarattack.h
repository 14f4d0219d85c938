#pragma once

#include "game/bosses/boss.h"
#include "game/bosses/oculmorthaction.h"
#include "game/bosses/oculmorthoptions.h"

#include "core/maybe.h"
#include "core/refcountable.h"
#include "p2d/collisionshapes.h"
#include "p2d/collisiontest.h"
#include "threads/timer.h"

namespace lyr
{
class Scene;
namespace animations
{
class Instance;
}
} // namespace lyr

namespace game::bosses
{

class OculMorthStar;

/// The second boss's lightning star: the middle rolls into a ball while the magic circles spin up and the
/// background's lightnings flash, then a star grows at the middle, spins while it throws rings of bullets from its
/// points, and spins while it falls, drifting towards the player, whose body its balls and lightnings hurt. While
/// the star is out, each hit on the boss opens a random eye beside the attack.
class OculMorthStarAttack : public OculMorthAction
{
public:
    /// 0 ball, 1 grow, 2 spin, 3 fall, 4 done (waits for a running eye transition).
    enum Phase : unsigned int
    {
        Ball = 0,
        Grow = 1,
        Spin = 2,
        Fall = 3,
        Done = 4
    };

    /// The attack reads the star options stored under index.
    OculMorthStarAttack(const lyr::String& name, unsigned int index);
    /// Takes its callbacks off the ball instances (and the running ones out of the animations process), its star
    /// out of its scene, and stops its looped sound.
    ~OculMorthStarAttack() override;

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
    void onIntermediateActionFinished() override;
    /// Opens an eye (or marks one pending) while the star is out; the damage taken is not counted.
    void onDamageTaken(unsigned int amount) override;
    /// The fall's balls and lightnings in (0, 255, 255).
    void renderDebugShapes() override;

    /// The magic circles' frame, size and transparency and the background's lightnings at the ball animation's
    /// elapsed time out of its total: growing in during the first power-up time, shrinking out in the last.
    void computeMagicCirclesAndLightningState(double elapsed, double total) const;
    /// The spin's angle at t: turnCount turns (at least 1) over spinTime (at least 0.01 ms), each from pi/2.
    double computeStarAngle(double t) const;
    /// Emits every ring due up to t that was not emitted yet, each moved out by its lateness.
    void tryEmitBullets(double t);
    /// One ring of five bullets from the star's points at the angle, due at due and emitted at now.
    void emitDeferredBullets(double angle, double now, double due) const;
    /// At most one damage call to a player touching a ball or a lightning.
    void checkStarCollisions();
    /// Opens a random eye, never the last one again.
    void runEyeTransition();
    /// Ends the ball animations and shows the middle body with its idle animations.
    void cancelAndShowMainSprite() const;

    unsigned int phase() const { return m_phase; }
    unsigned int optionsIndex() const { return m_index; }
    const OculMorthStarAttackOptions& options() const { return m_options; }
    OculMorthStar* star() const { return m_star.get(); }
    bool mainFinished() const { return m_main_finished; }
    bool underlayFinished() const { return m_underlay_finished; }
    bool transitionPending() const { return m_transition_pending; }
    const lyr::Maybe<unsigned int>& lastTransitionIndex() const { return m_last_transition; }
    int bulletWave() const { return m_bullet_wave; }
    bool rePivotPending() const { return m_repivot; }
    /// The phase's time: the timer's plus the time saved before it started.
    double phaseTime() const;
    /// The held looped sound of the spin or the fall, or null.
    irrklang::ISound* loopedSound() const { return m_sound.get(); }

private:
    /// The ball instance restarted with the end callback that sets finished and hides its sprite, or finished.
    void startBallInstance(lyr::animations::Instance* instance, double startTime, bool& finished,
                           lyr::Ref<lyr::animations::Instance>& hooked);
    /// Takes the end callback off a ball instance this attack hooked, and the instance out of the animations
    /// process when it has not ended.
    void unhookBallInstance(lyr::Ref<lyr::animations::Instance>& hooked, bool finished) const;
    /// Places the star at the middle with radius and angle, starts its lightnings and adds it to the scene.
    void placeStar(lyr::Scene* into, const lyr::Point2D& pivot, double radius, double angle, bool visible);
    void removeStar() const;
    /// The scene that lists the star, or null.
    lyr::Scene* starScene() const;
    /// Stops the timer, then starts it anew (paused at once while the game is).
    void restartTimer();
    void stopTimer();
    void pauseTimer();
    void resumeTimer();
    /// Replaces the held looped sound (paused at once while the game is).
    void holdLoop(const char* name);
    void playOnce(const char* name) const;
    bool gamePaused() const;
    lyr::Point2D mainMiddle() const;
    /// The player sprite's scene, or null.
    lyr::Scene* playerScene() const;

    lyr::Ref<OculMorthStar> m_star;
    double m_main_start = 0.0;
    double m_underlay_start = 0.0;
    bool m_main_finished = false;
    bool m_underlay_finished = false;
    bool m_star_has_statics = false;
    lyr::PausableTimer m_timer;
    /// The timer was paused with the game (a stopped timer is not resumed).
    bool m_timer_paused = false;
    double m_saved_time = 0.0;
    unsigned int m_phase = Ball;
    bool m_transition_pending = false;
    lyr::Maybe<unsigned int> m_last_transition;
    lyr::p2d::CollisionTest m_collision;
    lyr::p2d::Circle m_circle;
    lyr::p2d::Rectangle m_rectangle;
    unsigned int m_index = 0;
    OculMorthStarAttackOptions m_options;
    HeldSound m_sound;
    bool m_repivot = false;
    int m_bullet_wave = 0;
    /// The ball instances this attack gave its end callback to, until they end or it lets go of them.
    mutable lyr::Ref<lyr::animations::Instance> m_main_hooked;
    mutable lyr::Ref<lyr::animations::Instance> m_underlay_hooked;
};

} // namespace game::bosses
