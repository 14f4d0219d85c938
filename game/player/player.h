// Stand-in until subsystem 12: a player who walks left and right at the scaled speed while a bound key is held, strikes within a 250 ms window that sends the ball up at the maximum ball speed, takes a hit at most once per 1500 ms, runs pausable tasks and keeps the class-wide settings scripts give it; it leaves out the animations, the story-scene moves (forceReachPoint runs its function at once), the slide kick, the shots and the repel field.
#pragma once

#include "game/player/omamorispritestack.h"

#include "core/geometry2d.h"
#include "core/lyrstring.h"
#include "core/vector.h"

#include <functional>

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

    /// Binds the player to a level's sprite and replaces its movement step at the end of the renderer
    /// pipeline's user steps.
    void init(lyr::Sprite2D* sprite, bool storyMode);
    /// The striking body and the hurt body (null, null allowed).
    void setBodies(lyr::p2d::Body* striking, lyr::p2d::Body* hurt);
    /// Adds the hidden repel-field sprite to the scene.
    void runFields(lyr::Renderer* renderer, lyr::Scene* scene);
    /// While set, the gameplay ignores action keys.
    void setIsStoryMode(bool value) { m_story_mode = value; }
    bool isStoryMode() const { return m_story_mode; }
    /// The player's sprite; null before the player is placed.
    lyr::Sprite2D* sprite() const { return m_sprite; }
    /// The centre of the hurt body.
    lyr::Point2D bodyCenter() const;
    OmamoriSpriteStack* omamoriSpriteStack() { return &m_omamories; }
    /// A per-frame hook of the gameplay (empty).
    void processState();
    /// Draws the player's collision shapes.
    void tryRenderDebugPlayerOverlay();

    /// The player's own movement keys and Tab.
    void keyPressed(const lyr::input::KeyPressEvent& event);
    void keyReleased(const lyr::input::KeyReleaseEvent& event);
    /// Opens a strike window; false when none opened.
    bool tryPerformPunch(bool force);
    void tryShoot();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    /// Stops horizontal movement.
    void stop(bool force);
    bool isMoving() const;
    bool isMovingOnlyHorizontally() const;
    bool isSlideKicking() const;
    void stopPlayerSound();
    /// Removes the player's pending pipeline tasks.
    void clearPipelineTasks();

    /// A hit from that body, when the player's rules allow one: with no life left GameplayProcess::decrementLife(1),
    /// else enterAnimatedHurtState(true).
    void tryTakeDamageFromBody(lyr::p2d::Body* body);
    /// tryTakeDamageFromBody with the ball's body.
    void tryTakeDamageFromBall();
    /// The hurt animation; with the flag a life is lost through GameplayProcess::decrementLife(1).
    void enterAnimatedHurtState(bool takeLife);
    /// Deflects the ball when a strike is in progress; otherwise nothing.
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
    /// Walks to x and then runs the function in the game's context; nothing without a sprite.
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
    Game* m_game = nullptr;
    lyr::Sprite2D* m_sprite = nullptr;
    lyr::p2d::Body* m_striking_body = nullptr;
    lyr::p2d::Body* m_hurt_body = nullptr;
    lyr::Way* m_height_way = nullptr;
    bool m_story_mode = false;
    bool m_paused = false;
    bool m_has_repel_field = false;
    OmamoriSpriteStack m_omamories;
};

} // namespace game::player
