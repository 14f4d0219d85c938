#pragma once

#include "game/player/omamorispritestack.h"
#include "game/player/playeranimations.h"
#include "game/player/playerstate.h"

#include "core/geometry2d.h"
#include "core/hash.h"
#include "core/lyrstring.h"
#include "core/maybe.h"
#include "core/pointercallback.h"
#include "core/refcountable.h"
#include "core/tuples.h"
#include "core/vector.h"
#include "db/dblink.h"
#include "pipeline/step.h"
#include "scene/sprite2d.h"

#include <cstdint>
#include <functional>
#include <memory>

class Game;

namespace irrklang
{
class ISound;
}

namespace jsglue
{
class CompiledFunction;
}

namespace lyr
{
class Renderer;
class Scene;
class Way;
namespace animations
{
class Callback;
}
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

/// Tavri, the character the user steers: one object for the whole run of a Game, bound to the sprite of each level
/// and story screen, moving that sprite, the two bodies that follow it in levels and the repel field's sprite.
class Player
{
public:
    /// A function the story screens run when the player passes an x of a story level.
    using PositionCallback = lyr::util::PointerCallback<Player>;

    Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    /// Neither stops sounds nor touches the pipeline (the level's end and the story screens do).
    virtual ~Player();

    void setGame(Game* game) { m_game = game; }
    Game* game() const { return m_game; }
    /// The name the sprite link resolves in a story screen's "scenenodes" ("Tavri" by default).
    void setSpriteName(const lyr::String& name);
    /// The striking (gohei) body and the vulnerable (hurt) body; null, null on story screens. The player holds a
    /// reference on each, so that a finished level's bodies stay readable.
    void setBodies(lyr::p2d::Body* gohei, lyr::p2d::Body* hurt);
    void setIsStoryMode(bool value) { m_story_mode = value; }
    bool isStoryMode() const { return m_story_mode; }
    void setCurrentStoryLevel(const lyr::String& name) { m_story_level = name; }
    const lyr::String& currentStoryLevel() const { return m_story_level; }
    /// The way that gives the ground height along x on story screens; null for none.
    void setHeightWay(lyr::Way* way) { m_height_way = way; }
    lyr::Way* heightWay() const { return m_height_way; }
    /// Story screens: binds to the sprite of that database's "scenenodes" named by setSpriteName; an unknown
    /// database changes nothing.
    void levelStarted(const lyr::String& databaseName);
    /// Binds the player to the sprite (null: unbound) and resets it; replaces its movement step at the end of the
    /// renderer pipeline's user steps and plays the standing animation.
    void init(lyr::Sprite2D* sprite, bool storyLook);
    /// Adds the hidden repel-field sprite to the scene at the player's middle, shown when the status has the field.
    void runFields(lyr::Renderer* renderer, lyr::Scene* scene);
    /// Builds the slide-kick composite (once the game's resources are there).
    void initAnimations();

    // Queries.
    /// The bound sprite; null when the link resolves to nothing or to another kind of object.
    lyr::Sprite2D* sprite() const;
    /// The hurt body's position; without it the sprite's middle, or (0, 0) without a sprite.
    lyr::Point2D bodyCenter() const;
    lyr::p2d::Body* hurtCollisionBody() const { return m_hurt_body.get(); }
    lyr::p2d::Body* goheiCollisionBody() const { return m_gohei_body.get(); }
    const lyr::Point2D& velocity() const { return m_velocity; }
    /// Pixels per second, x negative to the left; the moves set it.
    void setVelocity(const lyr::Point2D& velocity) { m_velocity = velocity; }
    bool isMoving() const;
    bool isMovingOnlyHorizontally() const;
    bool isMovingLeft() const;
    bool isMovingRight() const;
    /// The collide box of the pose (the moving box when asked), measured from the sprite's right edge when it is
    /// flipped; the zero rectangle without a sprite.
    lyr::Rect2D getWallCollideArea(bool useMovingBox) const;
    double omamoriForcePower() const;
    PlayerState* state() const { return m_state.get(); }
    PlayerAnimations* animations() const { return m_animations.get(); }
    OmamoriSpriteStack* omamoriSpriteStack() const { return m_omamories.get(); }
    bool isFootstepSoundPlaying() const { return m_footsteps; }
    irrklang::ISound* playerSound() const { return m_player_sound; }
    /// The movement step in the pipeline; null when none.
    lyr::pipeline::Step* movementStep() const;

    // Per frame and life cycle.
    /// Does nothing; the gameplay process calls it every frame of a running battle.
    void processState();
    /// Stops the footsteps (remembering them), then pauses the state, the animations and the delayed tasks.
    void pause();
    /// Restarts remembered footsteps from the beginning, then resumes the state, the animations and the tasks.
    void resume();

    // Sounds and animations.
    /// The footstep loop: "sounds/footstep" on story screens, "sounds/footstep_slow" in levels.
    void startPlayingFootstepSound();
    /// Stops the player sound and plays the named one (no sound for an unknown name).
    void playPlayerSound(const lyr::String& name, bool looped);
    void stopPlayerSound();
    /// Removes and cancels the current animation, the pending turn step and the delayed tasks; nothing without
    /// a current animation.
    void stopPlayerAnimation();
    /// Makes the instance the current animation, paused at once while the game is paused.
    void playAnimation(lyr::animations::Instance* instance);

    // The repel field's look.
    void toggleHasRepelBallField(bool on);
    void setBallRepelFieldAnimation(const lyr::String& options, const lyr::Vector<lyr::String>& frames,
                                    double frameTime);

    // Class-wide settings, set by the start-up scripts.
    static void setPlayerBoundingBoxOffsets(const lyr::Rect2D& idle, const lyr::Rect2D& turn,
                                            const lyr::Rect2D& moving);
    static void setGameplayBoundingBoxOffset(const lyr::Rect2D& offset);
    static void setGameplayBodyProperties(double goheiRadius, double goheiBottomOffset, double hurtRadius,
                                          double hurtBottomOffset);
    static lyr::Rect2D idleBoundingBoxOffset();
    static lyr::Rect2D turnBoundingBoxOffset();
    static lyr::Rect2D moveBoundingBoxOffset();
    static lyr::Rect2D gameplayIdleBoundingBoxOffset();
    static double getGoheiCollisionBodyRadius();
    static double getGoheiCollisionBodyOffset();
    static double getHurtCollisionBodyRadius();
    static double getHurtCollisionBodyOffset();
    /// The x the wall collide area may not pass moving left (-5) and right (window width + 5 at each init).
    static double wallLeft();
    static double wallRight();

    /// The collide box, the hurt circle and the gohei circle on the topmost scene.
    void tryRenderDebugPlayerOverlay();

    // The moves.
    /// Left and right walk; every binding the key matches acts.
    virtual void keyPressed(const lyr::input::KeyPressEvent& event);
    /// Releasing the key of the direction walked stops the walk.
    virtual void keyReleased(const lyr::input::KeyReleaseEvent& event);
    /// The movement step's action: one frame's move of the sprite, the field sprite and both bodies, clamped at the
    /// walls, on the ground line of the height way when there is one; then the position callbacks and the reach point.
    void tryMove();
    /// The melee key (checkAllowed set) or a punch carried over a turn: a slide kick while moving only horizontally,
    /// else a punch. False when nothing starts: during a slide kick, or when checked and not allowed.
    bool tryPerformPunch(bool checkAllowed);
    /// The can-punch flag set, and the punch window closed and the pause between punches over since the last one.
    bool canPerformPunch() const;
    /// Whether a move's window is open (elapsed time only); a window found over clears its flag.
    bool isPunching() const;
    bool isSlideKicking() const;
    bool isFlipKicking() const;
    /// The slide-kick window (elapsed only) and the flip-kick window (read afresh), flags left as they are.
    bool isInSlideKickingState() const;
    bool isInFlipKickingState() const;
    /// Ends a kick's look: the walk with footsteps while moving only horizontally, else standing.
    void cancelSlideOrFlipKickAnimation();
    /// Whether the invincibility after a hit lasts (read afresh); a window found over is closed.
    bool isInvincible() const;
    /// The shoot key: the two shooting frames 50 ms apart and a charm at the second; at once during a slide kick.
    void tryShoot();
    /// The cool-down: true for the first shot since the binding and once the cool-down has passed, which then starts
    /// again (every true counts as a shot).
    bool canShoot() const;
    /// The second shooting frame and the charm (the 50 ms task's action).
    void tryChangeFrameAndShoot();
    /// Fires one charm now from the hand: a shot of the pool, in "omamori", its sprite in the player's scene.
    void shoot();
    /// Stops a player that moves only horizontally; keepAnimation leaves no standing animation current.
    void stop(bool keepAnimation);
    /// Takes the movement step out of the pipeline.
    void removeStepFromPipeline();
    /// Asks the pipeline to remove the first step marked "tavri_shoot" and the first marked "tavri_turn" (at its next
    /// application of queued changes) and forgets the delayed-task list: its other tasks still run, unpaused.
    void clearPipelineTasks();
    /// Runs the function once after that many milliseconds of unpaused time (paused and resumed with the player).
    void startPausableTask(const std::function<void()>& task, double milliseconds);
    /// Story screens: the callbacks run, with the player, on every moving frame in which the player stands at or past
    /// their x while that story level is current. The player owns them; a new list for a level deletes the old one.
    void insertPositionCallbacks(const lyr::String& level,
                                 const lyr::Vector<lyr::Pair<double, PositionCallback*>>& callbacks);
    /// The height way's ground height at x: its points joined by straight lines, the end points' heights beyond them;
    /// 0 without points or when no pair of neighbours encloses x.
    double recomputePlayerElevation(double x) const;
    /// A hit through the hurt body by the source (null for none): nothing inside a punch window or while invincible;
    /// with no life left the player freezes and the gameplay process takes the life; else the hurt state.
    void tryTakeDamageFromBody(lyr::p2d::Body* source);
    /// A hit by the level's ball.
    void tryTakeDamageFromBall();
    /// A hit without a source body.
    void tryTakeAbstractDamage();
    /// Invincible for the cool-down, frozen through the hurt animation, then blinking; a life goes when asked.
    void enterAnimatedHurtState(bool loseLife);
    /// Chooses the hurt animation by where the source is and which way it moves; hurt down left without one.
    void computeHurtAnimation(lyr::p2d::Body* source) const;
    /// Inside a strike window: bounces the ball off the gohei body with the move's restitution and push.
    void tryDeflectBall() const;
    /// Keeps the ball's scheduled position inside the window's sides and above the floor.
    void reFixBallPosition() const;
    /// Inside a strike window: a deflectable bullet of that body goes back to its pool.
    void tryDeflectBullet(lyr::p2d::Body* bulletBody, game::bullets::BulletRegistry* registry) const;
    /// Removes every live shot from its scene and the world and returns it to the pool.
    void killAllOmamories(lyr::p2d::World* world);
    /// An artifact rocket of that class with the shooting frames, without a cool-down; at once during a slide kick.
    void shootArtifactRocket(const lyr::String& className);
    /// The second shooting frame and the rocket.
    void tryChangeFrameAndShootArtifactRocket(const lyr::String& className);
    /// Fires the rocket now from the hand, in the player's scene and the striking body's world.
    void shootArtifactRocketImmediately(const lyr::String& className);
    /// Walks to x as if the key of that direction were pressed, then calls the function (at once when x is closer than
    /// one frame's step). A function stored before is dropped.
    void forceReachPoint(double x, const jsglue::CompiledFunction& function);
    void playFrontKickAnimation();
    void playFlyUpAnimation(bool value);

private:
    class MovementStep;

    /// The renderer's animations process, or null.
    lyr::animations::Animations* animationsProcess() const;
    /// A left or right press: the turn, then the walk 100 ms later. False when the press must be ignored whole.
    bool startTurn(bool right);
    /// What the turn task runs after its 100 ms.
    void startWalk(bool right, bool punchCarriedOver);
    /// The frame rate's divisor of a velocity: 31 below 30 frames per second, else the rate + 1.
    double stepDivisor() const;
    /// Calls a reach function in the game's script context; an error is logged.
    void callReachFunction(const jsglue::CompiledFunction& function);
    /// Runs the position callbacks of the current story level whose x the middle has reached.
    void runPositionCallbacks(double x);
    /// The front kick and the fly up: the move made current, its end back to standing when asked.
    void playStoryMove(lyr::animations::Instance* move, const char* firstFrame, bool backToStanding);
    /// Remove tasks still listed from their pipeline (teardown).
    void dropListedTasks();
    /// The up key: a flip kick from a slide kick, or again in the last third of one.
    void tryPerformFlipKick();
    /// The common part of both flip kicks: frozen, the flip-kick look and sound, its window opened.
    void startFlipKick();
    /// Clears the kick flags and stops their timers (a hit).
    void endKicks();
    /// The end of the hurt animation: free again, standing, blinking with the hurt sound.
    void onHurtAnimationEnd();
    /// The first shooting frame, the current animation paused, and the task of the second.
    void startShootingFrames(const std::function<void()>& second);
    /// The second frame and the animation resumed; false (a new task made) while the game is paused.
    bool finishShootingFrames(const std::function<void()>& again);
    /// A 50 ms task marked "tavri_shoot" in the delayed-task list, paused at once while the game is paused.
    void startShootTask(const std::function<void()>& action);
    /// Where a shot or a rocket leaves: the hand by the pose and facing, scattered on x.
    lyr::Point2D shotStartPoint() const;

    lyr::Point2D m_velocity;
    bool m_story_mode = false;
    Game* m_game = nullptr;
    mutable lyr::db::TypedLink<lyr::Sprite2D> m_sprite_link;
    /// Owned by the pipeline it went into; cleared by the step when the pipeline deletes it.
    MovementStep* m_movement_step = nullptr;
    lyr::pipeline::Pipeline* m_movement_pipeline = nullptr;
    lyr::String m_story_level;
    lyr::Hash<lyr::String, lyr::Vector<lyr::Pair<double, PositionCallback*>>> m_position_callbacks;
    /// Not grabbed: the sound resource holds the handle until it goes; stopped, never dropped.
    irrklang::ISound* m_player_sound = nullptr;
    std::unique_ptr<PlayerState> m_state;
    std::unique_ptr<PlayerAnimations> m_animations;
    irrklang::ISound* m_hurt_sound = nullptr;
    lyr::Way* m_height_way = nullptr;
    lyr::Ref<lyr::p2d::Body> m_gohei_body;
    lyr::Ref<lyr::p2d::Body> m_hurt_body;
    std::unique_ptr<OmamoriSpriteStack> m_omamories;
    lyr::pipeline::PausableDelayedTaskList m_tasks;
    /// The pipeline the delayed tasks went into.
    lyr::pipeline::Pipeline* m_task_pipeline = nullptr;
    /// Cleared by the destructor: the player's tasks and animation callbacks left behind do nothing then.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    /// The hurt instance's end callback, owned by the instance; compared only, never dereferenced.
    const lyr::animations::Callback* m_hurt_end = nullptr;
    /// Callbacks replaced while the callbacks run, deleted once they have run.
    lyr::Vector<PositionCallback*> m_retired_callbacks;
    bool m_running_position_callbacks = false;
    /// Told apart from the list running: a replacement ends the walk through the old one.
    uint64_t m_position_callbacks_generation = 0;
    bool m_footsteps = false;
    /// The missing shot looks are told once per binding.
    bool m_shot_warning_logged = false;
    lyr::Maybe<double> m_reach_point;
    std::unique_ptr<jsglue::CompiledFunction> m_reach_callback;
};

} // namespace game::player
