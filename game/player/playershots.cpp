// The player's shots and artifact-rocket launches: the two shooting frames, a charm from the shot pool or a rocket
// from the artifact rockets at the hand, and clearing the charms in flight.
#include "game/player/player.h"

#include "game/artifacts/artifactrockets.h"
#include "game/game.h"
#include "game/gameplayprocess.h"
#include "utils/rand15.h"

#include "animations/animationsinstance.h"
#include "log/log.h"
#include "p2d/body.h"
#include "p2d/world.h"
#include "pipeline/pipeline.h"
#include "pipeline/step.h"
#include "render/renderer.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <algorithm>
#include <cmath>

namespace game::player
{

namespace
{

constexpr const char* LogSource = "game\\player\\player";
constexpr const char* ShootMark = "tavri_shoot";
constexpr double ShootFrameTime = 50.0;

/// The shooting frames' names, made once: a name made per shot would allocate on every press.
const lyr::String& shootFrame(bool walking, bool second)
{
    // Indexed by walking, then by second frame. The names live until the program ends, so the
    // returned reference stays valid.
    static const lyr::String names[2][2] = {{"tavri_main/tavri_idle_shoot_1", "tavri_main/tavri_idle_shoot_2"},
                                            {"tavri_main/tavri_walk_shoot_1", "tavri_main/tavri_walk_shoot_2"}};
    return names[walking ? 1 : 0][second ? 1 : 0];
}

} // namespace

// Not a plain question: a true answer also starts the cool-down, so ask only when about to shoot.
// With a cool-down of 200 ms, calls at 0, 150 and 210 ms give true, false, true, and the next wait
// counts from 210. The first call after a state reset passes without looking at the timer.
bool Player::canShoot() const
{
    PlayerState& state = *m_state;
    if (!state.shot_once) {
        state.shot_once = true;
        state.shot_cooldown_timer.start();
        return true;
    }
    if (state.shot_cooldown_timer.elapsed() < state.shoot_omamori_cooldown) {
        return false;
    }
    state.shot_cooldown_timer.stop();
    state.shot_cooldown_timer.start();
    return true;
}

// The first shooting frame shows at once; the second frame and the charm follow ShootFrameTime
// later. During a slide kick the charm leaves immediately and the kick's animation is left alone.
void Player::tryShoot()
{
    if (!canShoot()) {
        return;
    }
    if (isInSlideKickingState()) {
        shoot();
        return;
    }
    startShootingFrames([this]() { tryChangeFrameAndShoot(); });
}

void Player::tryChangeFrameAndShoot()
{
    if (finishShootingFrames([this]() { tryChangeFrameAndShoot(); })) {
        shoot();
    }
}

// The same two frames as a charm, but without canShoot(): the charm cool-down neither limits a
// rocket nor is started by one. The class name is captured by value because the tasks run after
// this call has returned.
void Player::shootArtifactRocket(const lyr::String& className)
{
    if (isInSlideKickingState()) {
        shootArtifactRocketImmediately(className);
        return;
    }
    startShootingFrames([this, className]() { tryChangeFrameAndShootArtifactRocket(className); });
}

void Player::tryChangeFrameAndShootArtifactRocket(const lyr::String& className)
{
    if (finishShootingFrames([this, className]() { tryChangeFrameAndShootArtifactRocket(className); })) {
        shootArtifactRocketImmediately(className);
    }
}

void Player::startShootingFrames(const std::function<void()>& second)
{
    lyr::Sprite2D* bound = sprite();
    if (!m_game || bound == nullptr) {
        return;
    }
    // Held so that it does not draw over the shooting frame; finishShootingFrames() resumes it.
    if (m_animations->current != nullptr) {
        m_animations->current->pause();
    }
    // Any pose but Standing takes the walking frames, so a turning player gets them too.
    bound->set(shootFrame(m_state->pose != PlayerState::Standing, false));
    startShootTask(second);
}

// Returns true when the caller should fire now. False means that there is no game or that the step
// was queued again because of a pause; the caller must then do nothing, since the queued action
// brings it back here.
bool Player::finishShootingFrames(const std::function<void()>& again)
{
    if (!m_game) {
        return false;
    }
    // A slide kick may have begun since the first frame. Its picture is then kept and the pause is
    // not looked at, but a held animation is still resumed and the shot still goes off.
    if (!isInSlideKickingState()) {
        if (m_game->isPaused()) {
            // A task the list forgot fires through a pause: the second frame waits for the resume.
            startShootTask(again);
            return false;
        }
        if (lyr::Sprite2D* bound = sprite()) {
            bound->set(shootFrame(m_state->pose != PlayerState::Standing, true));
        }
    }
    // A walk released meanwhile has stopped the animation already.
    lyr::animations::Instance* current = m_animations->current;
    if (current != nullptr && current->paused()) {
        current->resume();
    }
    return true;
}

// Queues the action for ShootFrameTime later. It uses the game without a test, so callers must
// have checked it.
void Player::startShootTask(const std::function<void()>& action)
{
    const std::shared_ptr<bool> alive = m_alive;
    // The callable lives in the task: one allocation per shooting frame.
    lyr::pipeline::PausableDelayedTask* task = lyr::pipeline::makePausableDelayedCall(
        [alive, action]() {
            if (*alive) {
                action();
            }
        },
        ShootFrameTime);
    m_tasks.add(task);
    // A task made during a pause is held before it enters the pipeline, so it does not count down
    // while the game stands still.
    if (m_game->isPaused()) {
        task->pause();
    }
    task->mark(ShootMark);
    m_task_pipeline = m_game->renderer()->pipeline();
    m_task_pipeline->insertStep(lyr::pipeline::PIT_End, task);
}

// The point where a shot starts, measured from the sprite's bottom and one of its sides. Callers
// must have checked that there is a sprite.
lyr::Point2D Player::shotStartPoint() const
{
    const lyr::Sprite2D* bound = sprite();
    // Only Walking uses the move offset. Turning takes the idle one, although its shooting frames
    // are the walking ones.
    const bool walking = m_state->pose == PlayerState::Walking;
    const lyr::Point2D& offset = walking ? m_state->shot_offset_move : m_state->shot_offset_idle;
    // Scatter in whole pixels, added to the horizontal offset only: a draw of 16384 with a scatter
    // of 10 gives round(5.0002) = 5.
    const double k = std::round(utils::rand15() / 32767.0 * m_state->shoot_omamori_scatter);
    const double dx = k + offset.x();
    const lyr::Rect2D& region = bound->renderableArea();
    double left = region[0].x();
    double right = region[0].x();
    double bottom = region[0].y();
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, region[i].x());
        right = std::max(right, region[i].x());
        bottom = std::min(bottom, region[i].y());
    }
    // A flipped walking sprite is mirrored, so the offset counts from the right edge: with edges
    // at 100 and 160 and a dx of 20, the shot starts at 140 instead of 120. The idle pose counts
    // from the left edge whichever way the sprite faces.
    if (bound->flipX() && walking) {
        return lyr::Point2D(right - dx, bottom + offset.y());
    }
    return lyr::Point2D(left + dx, bottom + offset.y());
}

void Player::shoot()
{
    lyr::Sprite2D* bound = sprite();
    if (!m_game || bound == nullptr) {
        return;
    }
    m_game->playSound("sounds/bullet", false, false);
    const lyr::Point2D start = shotStartPoint();
    lyr::Scene* scene = bound->scene();
    OmamoriStackEntry* entry = m_omamories->take();
    GameplayProcess* process = m_game->gameplayProcess();
    if (entry->shot_sprite == nullptr || entry->body == nullptr || process->world() == nullptr) {
        // Without the shot looks the pool hands out an entry of nulls; without a level's world nothing flies.
        if (!m_shot_warning_logged) {
            // Logged once per player, as the cause would otherwise repeat the message on every
            // shot.
            m_shot_warning_logged = true;
            lyr::log::Log::ref()->warning(
                entry->shot_sprite == nullptr
                    ? "Cannot shoot: the looks \"tavri_main/omamori\" or \"tavri_main/omamori_hit\" are missing"
                    : "Cannot shoot: the level has no physics world",
                LogSource, __LINE__);
        }
        // The entry was already taken from the pool. A real one has to go back, or it would stay
        // among the active shots without flying.
        if (entry->shot_sprite != nullptr) {
            m_omamories->placeIntoStack(entry->shot_sprite);
        }
        return;
    }
    lyr::Sprite2D* shot = entry->shot_sprite;
    lyr::p2d::Body* body = entry->body;
    // move() takes a shift, so the difference puts the body on the start point wherever its last
    // flight left it.
    body->move(start - body->position());
    body->setCurrentTangentialVelocity(lyr::Point2D(0.0, m_state->shot_speed));
    process->addBodyToWorldGroup("omamori", body);
    shot->setMiddle(start);
    // Hidden while it joins the scene and shown only once it is in place.
    shot->setVisible(false);
    if (scene != nullptr) {
        scene->addNode(shot);
    }
    shot->setVisible(true);
}

void Player::shootArtifactRocketImmediately(const lyr::String& className)
{
    lyr::Sprite2D* bound = sprite();
    if (!m_game || bound == nullptr) {
        return;
    }
    // The rocket flies in the world that holds the player's striking body. Without such a body or
    // world the launch is given up before any sound is played.
    lyr::p2d::World* world = m_gohei_body ? m_gohei_body->world() : nullptr;
    if (world == nullptr) {
        lyr::log::Log::ref()->warning(lyr::String("Cannot fire the artifact rocket ") + className +
                                          ": the player has no striking body in a world here",
                                      LogSource, __LINE__);
        return;
    }
    m_game->playSound("sounds/bullet", false, false);
    game::artifacts::ArtifactRocketSettings settings;
    settings.scene = bound->scene();
    settings.world = world;
    // Rockets share the charms' offsets and scatter.
    settings.point = shotStartPoint();
    m_game->gameplayProcess()->artifactRockets()->spawn(className, settings);
}

double Player::omamoriForcePower() const
{
    return m_state->shoot_omamori_force_power;
}

void Player::killAllOmamories(lyr::p2d::World* world)
{
    // Placed back after the walk: placing back changes the list walked.
    const lyr::Vector<OmamoriStackEntry> shots = m_omamories->activeEntries();
    for (const OmamoriStackEntry& shot : shots) {
        if (lyr::Scene* scene = shot.shot_sprite->scene()) {
            scene->removeNode(shot.shot_sprite);
        }
        // With a null world the bodies are not taken out of any world; the sprites still leave the
        // scene and the shots still return to the pool.
        if (world) {
            world->removeBodyFromGroup("omamori", shot.body);
            world->removeBody(shot.body);
        }
    }
    for (const OmamoriStackEntry& shot : shots) {
        m_omamories->placeIntoStack(shot.shot_sprite);
    }
}

} // namespace game::player
