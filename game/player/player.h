// Stand-in until subsystem 12: a player who walks left and right at the scaled speed while a bound key is held, strikes within a 250 ms window that sends the ball up at the maximum ball speed, takes a hit at most once per 1500 ms, runs pausable tasks and keeps the class-wide settings scripts give it; it leaves out the animations, the story-scene moves (forceReachPoint runs its function at once), the slide kick, the shots and the repel field.
#pragma once

#include "game/player/omamorispritestack.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/refcountable.h"
#include "core/vector.h"
#include "pipeline/step.h"
#include "threads/timer.h"

#include <cstdint>
#include <functional>
#include <memory>

class Game;

namespace jsglue
{
class CompiledFunction;
}

namespace lyr
{
class Renderer;
class Scene;
class Sprite2D;
class Way;
namespace input
{
class KeyPressEvent;
class KeyReleaseEvent;
} // namespace input
namespace p2d
{
class Body;
class World;
} // namespace p2d
namespace pipeline
{
class Pipeline;
}
} // namespace lyr

namespace game::bullets
{
class BulletRegistry;
}

namespace game::player
{

/// Tavri, the player character, in the levels and the story scenes.
class Player
{
public:
    Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    virtual ~Player();

    void setGame(Game* game) { m_game = game; }
    Game* game() const { return m_game; }
    void initAnimations();

    // Class-wide settings, set by the start-up scripts.
    static void setPlayerBoundingBoxOffsets(const lyr::Rect2D& idle, const lyr::Rect2D& moving,
                                            const lyr::Rect2D& striking);
    static void setGameplayBoundingBoxOffset(const lyr::Rect2D& offset);
    static void setGameplayBodyProperties(double goheiRadius, double goheiOffset, double hurtRadius,
                                          double hurtOffset);
    static double getGoheiCollisionBodyRadius();
    static double getGoheiCollisionBodyOffset();
    static double getHurtCollisionBodyRadius();
    static double getHurtCollisionBodyOffset();
    static lyr::Rect2D gameplayIdleBoundingBoxOffset();

    /// How long a strike stays open, ms.
    static constexpr double StrikeWindowTime = 250.0;
    /// The shortest time between two hits that count, ms of unpaused time.
    static constexpr double HurtCooldownTime = 1500.0;

    /// Binds the player to a level's sprite (holding a reference) and replaces its movement step at the end of
    /// the renderer pipeline's user steps; reads the walking speed.
    void init(lyr::Sprite2D* sprite, bool storyMode);
    /// The movement step's action: moves the sprite and both bodies by one frame's walk, inside the window, and
    /// shows the frame of the moment (standing, walking, striking).
    void tryMove();
    /// "game.GameplayProcess.defaultHorizontalSpeed" scaled by window height / "defaultScreenHeight", px/s.
    double walkingSpeed() const { return m_walking_speed; }
    /// Whether a strike window is open.
    bool isPunching() const;
    /// Whether the cool-down after a hit still runs.
    bool isInvincible() const;
    /// The striking body and the hurt body (null, null allowed); the player holds a reference on each.
    void setBodies(lyr::p2d::Body* striking, lyr::p2d::Body* hurt);
    /// Adds the hidden repel-field sprite to the scene.
    void runFields(lyr::Renderer* renderer, lyr::Scene* scene);
    /// While set, the gameplay ignores action keys.
    void setIsStoryMode(bool value) { m_story_mode = value; }
    bool isStoryMode() const { return m_story_mode; }
    /// The player's sprite; null before the player is placed.
    lyr::Sprite2D* sprite() const { return m_sprite.get(); }
    /// The centre of the hurt body.
    lyr::Point2D bodyCenter() const;
    OmamoriSpriteStack* omamoriSpriteStack() { return &m_omamories; }
    /// A per-frame hook of the gameplay (empty).
    void processState();
    /// Draws the two body circles into the topmost scene.
    void tryRenderDebugPlayerOverlay();

    /// The player's own movement keys and Tab: left and right walk, Tab flips the debug overlay.
    virtual void keyPressed(const lyr::input::KeyPressEvent& event);
    /// Releasing the key of the direction walked stops the walk.
    virtual void keyReleased(const lyr::input::KeyReleaseEvent& event);
    /// Opens a strike window; false when one is still open and force is set (force is clear for a strike that
    /// may restart the window).
    bool tryPerformPunch(bool force);
    void tryShoot();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    /// Stops a player that moves only horizontally.
    void stop(bool force);
    bool isMoving() const;
    bool isMovingOnlyHorizontally() const;
    bool isSlideKicking() const;
    void stopPlayerSound();
    /// Drops the player's pending pausable tasks: none of them runs.
    void clearPipelineTasks();

    /// A hit from that body, at most one per HurtCooldownTime of unpaused time: with no life left
    /// GameplayProcess::decrementLife(1), else enterAnimatedHurtState(true).
    void tryTakeDamageFromBody(lyr::p2d::Body* body);
    /// tryTakeDamageFromBody with the ball's body.
    void tryTakeDamageFromBall();
    /// The hurt state: the cool-down starts, the player stops, with the flag a life is lost through
    /// GameplayProcess::decrementLife(1), and the level's time limit starts again.
    void enterAnimatedHurtState(bool takeLife);
    /// Inside a strike window: schedules the ball's velocity from the strike body's centre through the ball's
    /// centre, upwards, at the maximum ball speed; otherwise nothing.
    void tryDeflectBall() const;
    /// Deflects the bullet when a strike is in progress.
    void tryDeflectBullet(lyr::p2d::Body* bullet, game::bullets::BulletRegistry* registry);
    /// The push a shot gives the ball.
    double omamoriForcePower() const;
    /// Runs the function once after that many milliseconds of unpaused time.
    void startPausableTask(const std::function<void()>& task, double milliseconds);
    /// Removes every live shot from the scenes and the world and returns it to the pool.
    void killAllOmamories(lyr::p2d::World* world);
    /// Shoots an artifact rocket of the class registered under the name.
    void shootArtifactRocket(const lyr::String& className);

    // Story-scene moves and the repel field.
    /// Runs the function at once in the game's context (the stand-in does not walk); nothing without a sprite.
    void forceReachPoint(double x, const jsglue::CompiledFunction& function);
    void playFrontKickAnimation();
    void playFlyUpAnimation(bool value);
    /// The way that gives the player's height along x; null for none.
    void setHeightWay(lyr::Way* way) { m_height_way = way; }
    lyr::Way* heightWay() const { return m_height_way; }
    void toggleHasRepelBallField(bool value);
    void setBallRepelFieldAnimation(const lyr::String& options, const lyr::Vector<lyr::String>& frames,
                                    double frameTime);

private:
    class MovementStep;

    void removeMovementStep();
    /// Cancels every pending pausable task and takes the live ones out of the pipeline.
    void dropPausableTasks();
    /// Starts walking in the direction (-1 left, 1 right).
    void walk(double direction);
    /// The frame, facing and hurt fade the sprite shows now.
    void updateLook();
    void showFrame(const lyr::String& name);
    /// Starts the hit cool-down.
    void startHurtCooldown();

    Game* m_game = nullptr;
    /// The references keep a level's sprite and bodies valid after the level's scene and world have gone.
    lyr::Ref<lyr::Sprite2D> m_sprite;
    /// Pixels per second; x negative to the left.
    lyr::Point2D m_velocity;
    double m_walking_speed = 0.0;
    /// Owned by the pipeline it was inserted into; cleared by the step when the pipeline deletes it.
    MovementStep* m_movement_step = nullptr;
    lyr::pipeline::Pipeline* m_movement_pipeline = nullptr;
    bool m_striking = false;
    lyr::PausableTimer m_strike_timer;
    bool m_invincible = false;
    lyr::PausableTimer m_hurt_timer;
    /// Runs while walking: picks the walk frame.
    lyr::PausableTimer m_walk_timer;
    /// The pending pausable tasks; each leaves the list when it fires or is deleted.
    lyr::pipeline::PausableDelayedTaskList m_tasks;
    lyr::pipeline::Pipeline* m_task_pipeline = nullptr;
    /// Tasks run only while this still holds the value they were made with.
    std::shared_ptr<uint64_t> m_task_generation = std::make_shared<uint64_t>(0);
    /// The frame shown, and whether the hurt blink has faded the sprite.
    lyr::String m_frame;
    bool m_faded = false;
    lyr::Ref<lyr::p2d::Body> m_striking_body;
    lyr::Ref<lyr::p2d::Body> m_hurt_body;
    lyr::Way* m_height_way = nullptr;
    bool m_story_mode = false;
    bool m_paused = false;
    bool m_has_repel_field = false;
    OmamoriSpriteStack m_omamories;
};

} // namespace game::player
