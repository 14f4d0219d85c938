#pragma once

#include "game/balleffects/balleffect.h"
#include "game/balleffects/homingballeffect.h"

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/json.h"
#include "jsglue/callables.h"
#include "log/log.h"
#include "threads/timer.h"

#include <fmt/format.h>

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

/// The ball of a level: two sprites (the ball, whose frame shows how far it has turned, and an overlay that never
/// turns) on one physics body, and the effects that act on it for a while, one per effect class.
class Ball
{
public:
    /// The frame for an angle: texture rectangle, horizontal flip, vertical flip.
    using FrameSettings = lyr::Triplet<lyr::Rect2D, bool, bool>;

    /// Enters one homing effect in the effect table.
    Ball();
    Ball(const Ball&) = delete;
    Ball& operator=(const Ball&) = delete;
    /// Releases every effect of the table.
    virtual ~Ball();

    /// Called once, by the gameplay process's constructor.
    void setGameplayProcess(GameplayProcess* process) { m_process = process; }
    /// Size and the names of the texture and the overlay options.
    void setParameters(double width, double height, const lyr::String& texture, const lyr::String& overlay);
    const lyr::Size2D& size() const { return m_size; }
    const lyr::String& texture() const { return m_texture; }
    const lyr::String& overlay() const { return m_overlay; }
    /// Caches the texture rectangles of the sprite options in that folder of the default tree whose names start
    /// with the prefix, by the number after it. The cache keeps earlier entries; the frame range is this call's.
    void buildCache(const lyr::String& folder, const lyr::String& prefix);
    /// Frames cover half a turn, one per degree; the other half shows them flipped on both axes. An angle without a
    /// cached frame gives the all-zero rectangle; one that is not a number counts as 0.
    FrameSettings settingsForAngle(double angle) const;
    /// Both sprites to the centre of the body's shape; the ball sprite's flips, then its frame.
    void synchronizeBodyWithSprite();

    /// Binds the ball to the level's sprites and body, holding a reference on each; teleportable at once.
    void set(lyr::Sprite2D* sprite, lyr::Sprite2D* overlay, lyr::p2d::Body* body);
    /// Null before the first set and after erase.
    lyr::p2d::Body* body() const { return m_body.get(); }
    lyr::Sprite2D* sprite() const { return m_sprite.get(); }
    lyr::Sprite2D* overlaySprite() const { return m_overlay_sprite.get(); }

    /// The frame step: the active effects (finished ones cleared and dropped), the out-of-bounds return, the sync.
    void process(const lyr::Settings& settings);
    /// A ball more than two radii outside the window goes back to its centre, its speed capped at the maximum.
    void checkOutOfBounds(const GameplaySettings* gameplaySettings, const lyr::Settings& settings);
    /// Caps a velocity scheduled for the step at the maximum ball speed, keeping its direction.
    void limitBallSpeed(const GameplaySettings* settings);
    /// Nothing without a body; a factor within 1e-6 of 0 counts as 1; when the speed is greater than limit, the
    /// velocity keeps its direction and gets the speed divided by factor.
    void slowDownBallSpeedIfGreater(double limit, double factor);
    /// As above, when the speed is at most limit, with the speed multiplied by factor.
    void speedUpBallSpeedIfSlower(double limit, double factor);

    /// The larger side of the ball sprite's area; 0 without it.
    double diameterSize() const;
    /// Both sprites get the square of that side around the ball sprite's middle.
    void setDiameterSize(double diameter);
    /// The body's current and scheduled position, then the sync.
    void moveTo(const lyr::Point2D& point);
    void markAsTeleported();
    /// True when not teleported since set, or at least that many ms of unpaused time since the last teleport.
    bool canBeTeleported(double milliseconds) const;

    /// Removes the sprites from their scenes and the body from its world, forgets them, and clears the effects.
    void erase();
    /// Empties the active effects without clearing them.
    void reset();
    void start();
    /// The teleport timer, then every active effect in order.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    /// Restarts the effect of that class (resetEffect, start); a new one joins the ball sprite's scene.
    void playEffect(const lyr::String& name);
    /// The "active_effects" array of the saved game.
    picojson::value serializeActiveEffects() const;
    /// Restores the saved effects (not started); unknown names skipped, a value that is not an array ignored.
    virtual void deserializeActiveEffects(const picojson::value& effects, const lyr::Size2D& savedScreenSize);

    balleffects::HomingBallEffect* homingEffect() const;
    /// The effect registered under the class name, or null.
    balleffects::BallEffect* effect(const lyr::String& className) const;
    const lyr::Vector<balleffects::BallEffect*>& activeEffects() const { return m_active; }

    /// A script callable bound to this ball that calls the setter on the effect registered under E's class name.
    template <typename E, typename... A>
    jsglue::Callable* makeEffectCallable(void (E::*method)(A...));

protected:
    /// Enters the effect under its class name, holding one reference (an entry of that name is released).
    void registerEffect(balleffects::BallEffect* effect);

    /// By class metadata name; one reference each.
    lyr::Hash<lyr::String, balleffects::BallEffect*> m_effects;

private:
    /// Gives the ball that speed along the velocity's direction; a speed or velocity that is not finite is refused
    /// with a WARNING naming what asked for it.
    void setSpeedIfFinite(const lyr::Point2D& velocity, double speed, const char* what);
    /// Appends an effect not yet active and adds it to the ball sprite's scene.
    void activate(balleffects::BallEffect* effect);
    /// Logs that the unbound ball ignores what was asked.
    static void logUnbound(const char* what);

    GameplayProcess* m_process = nullptr;
    lyr::Size2D m_size;
    lyr::String m_texture;
    lyr::String m_overlay;
    lyr::Ref<lyr::Sprite2D> m_sprite;
    lyr::Ref<lyr::Sprite2D> m_overlay_sprite;
    lyr::Ref<lyr::p2d::Body> m_body;
    lyr::Hash<int, lyr::Rect2D> m_frames;
    int m_lowest_frame = 0;
    int m_highest_frame = 0;
    bool m_teleported = false;
    lyr::PausableTimer m_teleport_timer;
    bool m_paused = false;
    /// No references: the table holds them.
    lyr::Vector<balleffects::BallEffect*> m_active;
    /// Effects found finished in a step; kept to spare the step an allocation.
    lyr::Vector<balleffects::BallEffect*> m_finished;
};

template <typename E, typename... A>
jsglue::Callable* Ball::makeEffectCallable(void (E::*method)(A...))
{
    return new jsglue::VoidLambda<std::decay_t<A>...>(
        std::function<void(std::decay_t<A>...)>([this, method](std::decay_t<A>... arguments) {
            const lyr::String& name = E::globalMetaData()->name();
            E* found = dynamic_cast<E*>(effect(name));
            if (found == nullptr) {
                lyr::log::Log::ref()->warning(
                    fmt::format("game::Ball: no effect of class {0} to configure; the setting is ignored", name));
                return;
            }
            (found->*method)(arguments...);
        }));
}

} // namespace game
