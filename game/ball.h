// Stand-in until subsystem 12: the level's ball with its size and looks, its sprites kept on its body, a ball that left the window brought back to the centre, the speed cap and the two script speed rules, and the homing effect's settings; it leaves out the ball effects, the angle frames (the whole texture, no flips) and the teleport timing (always teleportable).
#pragma once

#include "game/balleffects/homingballeffect.h"

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "core/tuples.h"
#include "db/json.h"
#include "jsglue/callables.h"

#include <functional>
#include <type_traits>

class GameplayProcess;
struct GameplaySettings;

namespace lyr
{
class Settings;
class Sprite2D;
namespace p2d
{
class Body;
}
} // namespace lyr

namespace game
{

/// The ball of a level: two sprites (the ball and its overlay) on one physics body.
class Ball
{
public:
    /// The frame for an angle: texture rectangle, horizontal flip, vertical flip.
    using FrameSettings = lyr::Triplet<lyr::Rect2D, bool, bool>;

    Ball();
    Ball(const Ball&) = delete;
    Ball& operator=(const Ball&) = delete;
    virtual ~Ball();

    /// Called once, by the gameplay process's constructor.
    void setGameplayProcess(GameplayProcess* process) { m_process = process; }
    /// Size and the names of the texture and the overlay options.
    void setParameters(double width, double height, const lyr::String& texture, const lyr::String& overlay);
    const lyr::Size2D& size() const { return m_size; }
    const lyr::String& texture() const { return m_texture; }
    const lyr::String& overlay() const { return m_overlay; }
    /// Indexes the angle frames of a resource folder by the numbers in their names (nothing: no angle frames).
    void buildCache(const lyr::String& folder, const lyr::String& prefix);
    /// The whole texture (the texture's pixel size in the renderer's default tree; the all-zero rectangle when
    /// the texture is missing) and no flips, whatever the angle.
    FrameSettings settingsForAngle(double angle) const;

    /// Binds the ball to the level's sprites and body, holding a reference on each.
    void set(lyr::Sprite2D* sprite, lyr::Sprite2D* overlay, lyr::p2d::Body* body);
    /// Null before the first set.
    lyr::p2d::Body* body() const { return m_body.get(); }
    lyr::Sprite2D* sprite() const { return m_sprite.get(); }
    lyr::Sprite2D* overlaySprite() const { return m_overlay_sprite.get(); }

    /// The frame step: a ball more than two radii outside the window goes back to its centre with its speed
    /// capped, then both sprites move to the body's centre.
    void process(const lyr::Settings& settings);
    /// Caps a velocity scheduled for the step at the maximum ball speed, keeping its direction.
    void limitBallSpeed(const GameplaySettings* settings);
    /// Nothing without a body; a factor below 1e-6 in absolute value counts as 1; when the speed is greater
    /// than limit, the velocity keeps its direction and gets the speed divided by factor.
    void slowDownBallSpeedIfGreater(double limit, double factor);
    /// As above, when the speed is at most limit, with the speed multiplied by factor.
    void speedUpBallSpeedIfSlower(double limit, double factor);
    /// True when no teleport happened yet or at least that many ms of unpaused time passed since the last one.
    bool canBeTeleported(double milliseconds) const;

    /// Removes the sprites from their scenes and the body from the world, and clears the effects.
    void erase();
    /// Empties the active effects (there are none).
    void reset();
    void start();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    /// Ignores every name: the effects are left out.
    void playEffect(const lyr::String& name);
    /// The "active_effects" array of the saved game: always empty.
    picojson::value serializeActiveEffects() const;
    /// Restores nothing; a value other than null or an empty array is logged once at DEBUG.
    virtual void deserializeActiveEffects(const picojson::value& effects, const lyr::Size2D& savedScreenSize);

    balleffects::HomingBallEffect* homingEffect() { return &m_homing; }
    /// The effect registered under the class name, or null.
    balleffects::HomingBallEffect* effect(const lyr::String& className) const { return m_effects[className]; }

    /// A script callable bound to this ball that calls the method on the effect registered under E's class name.
    template <typename E, typename... A>
    jsglue::Callable* makeEffectCallable(void (E::*method)(A...));

private:
    GameplayProcess* m_process = nullptr;
    lyr::Size2D m_size;
    lyr::String m_texture;
    lyr::String m_overlay;
    lyr::Ref<lyr::Sprite2D> m_sprite;
    lyr::Ref<lyr::Sprite2D> m_overlay_sprite;
    lyr::Ref<lyr::p2d::Body> m_body;
    bool m_paused = false;
    balleffects::HomingBallEffect m_homing;
    /// By class name; the ball owns every effect.
    lyr::Hash<lyr::String, balleffects::HomingBallEffect*> m_effects;
};

template <typename E, typename... A>
jsglue::Callable* Ball::makeEffectCallable(void (E::*method)(A...))
{
    static_assert(std::is_same_v<E, balleffects::HomingBallEffect>, "the homing effect is the ball's only effect");
    return new jsglue::VoidLambda<std::decay_t<A>...>(
        std::function<void(std::decay_t<A>...)>([this, method](std::decay_t<A>... arguments) {
            if (E* found = effect(E::className())) {
                (found->*method)(arguments...);
            }
        }));
}

} // namespace game
