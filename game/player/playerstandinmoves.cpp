// Stand-in until subsystem 12: temporary bodies of the player's moves, working: left and right walk at the state's walking speed while a bound key is held and the movement step moves the sprite, the field sprite and both bodies by velocity / (fps + 1) inside the walls; a punch opens the state's punch window, inside which the ball is sent up at the maximum ball speed; a hit at most once per invincibility window; pausable tasks; forceReachPoint runs its function at once; it leaves out the turn, the slide and flip kicks, the shots, the rockets, the front kick, the fly up, the position callbacks and the height way.
#include "game/player/player.h"

#include "game/game.h"
#include "game/gameplayprocess.h"
#include "game/keymapping.h"

#include "animations/animationsinstance.h"
#include "input/events.h"
#include "input/keys.h"
#include "jsglue/compiledfunction.h"
#include "log/log.h"
#include "p2d/body.h"
#include "p2d/collisionshapes.h"
#include "p2d/vectorgeometry.h"
#include "p2d/world.h"
#include "pipeline/delegate.h"
#include "pipeline/pipeline.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/scene.h"
#include "scene/sprite2d.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace game::player
{

namespace
{

constexpr lyr::KeyboardKey TabKey = static_cast<lyr::KeyboardKey>(280);

bool isZero(double value)
{
    return std::fabs(value) < 1e-6;
}

} // namespace

void Player::keyPressed(const lyr::input::KeyPressEvent& event)
{
    if (!m_game) {
        return;
    }
    const game::KeyMappingConfig& keys = m_game->config().m_key_mapping;
    const int key = event.key();
    // Every binding the key matches acts.
    if (key == keys.value(game::KMCE_Left)) {
        walk(-1.0);
    }
    if (key == keys.value(game::KMCE_Right)) {
        walk(1.0);
    }
    if (key == TabKey) {
        m_game->flipDebugOverlay();
    }
}

void Player::keyReleased(const lyr::input::KeyReleaseEvent& event)
{
    if (!m_game || !isMovingOnlyHorizontally()) {
        return;
    }
    const game::KeyMappingConfig& keys = m_game->config().m_key_mapping;
    const int key = event.key();
    if ((key == keys.value(game::KMCE_Left) && m_velocity.x() < 0.0) ||
        (key == keys.value(game::KMCE_Right) && m_velocity.x() > 0.0)) {
        stop(false);
    }
}

void Player::walk(double direction)
{
    if (isMovingOnlyHorizontally() && m_velocity.x() * direction > 0.0) {
        return;
    }
    m_velocity = lyr::Point2D(direction * m_state->walking_speed, m_velocity.y());
    m_state->pose = PlayerState::Walking;
    if (lyr::Sprite2D* bound = sprite()) {
        bound->setFlipX(direction < 0.0);
        if (m_animations->current != m_animations->walk) {
            stopPlayerAnimation();
            playAnimation(m_animations->walk);
        }
    }
    startPlayingFootstepSound();
}

void Player::tryMove()
{
    if (!m_game || m_game->isPaused()) {
        return;
    }
    lyr::Sprite2D* bound = sprite();
    if (bound == nullptr) {
        return;
    }
    // The punch plays once; the walk or the standing animation comes back when its window is over.
    if (m_animations->current == m_animations->punch && !isPunching()) {
        stopPlayerAnimation();
        playAnimation(isMoving() ? m_animations->walk : m_animations->standing);
    }
    if (!isMoving()) {
        return;
    }
    const double fps = m_game->renderer()->fps();
    const double divisor = fps < 30.0 ? 31.0 : fps + 1.0;
    double dx = m_velocity.x() / divisor;
    const double dy = m_velocity.y() / divisor;
    const lyr::Rect2D area = getWallCollideArea(true);
    const double left = std::min({area[0].x(), area[1].x(), area[2].x(), area[3].x()});
    const double right = std::max({area[0].x(), area[1].x(), area[2].x(), area[3].x()});
    if (m_velocity.x() < 0.0 && left + dx <= wallLeft()) {
        dx = std::min(0.0, wallLeft() - left);
    }
    if (m_velocity.x() > 0.0 && right + dx >= wallRight()) {
        dx = std::max(0.0, wallRight() - right);
    }
    const lyr::Point2D delta(dx, dy);
    for (lyr::p2d::Body* body : {m_hurt_body.get(), m_gohei_body.get()}) {
        if (body) {
            body->setCurrentPosition(body->position() + delta);
        }
    }
    const lyr::Point2D middle = bound->middle() + delta;
    bound->moveTo(middle);
    m_animations->field_sprite->moveTo(middle);
}

bool Player::tryPerformPunch(bool force)
{
    if (force && isPunching()) {
        return false;
    }
    m_state->punching = true;
    m_state->punched_once = true;
    m_state->punch_timer.start();
    if (sprite() != nullptr) {
        stopPlayerAnimation();
        playAnimation(m_animations->punch);
    }
    return true;
}

bool Player::isPunching() const
{
    return m_state->punching && m_state->punch_timer.elapsed() <= m_state->max_damage_frame_time;
}

bool Player::isSlideKicking() const
{
    return false;
}

bool Player::isInvincible() const
{
    m_state->invincibility_timer.stop();
    if (m_state->invincible && m_state->invincibility_timer.elapsed() <= m_state->max_invincibility_time_after_damage) {
        return true;
    }
    m_state->invincible = false;
    return false;
}

void Player::tryShoot()
{
}

void Player::stop(bool)
{
    if (!isMovingOnlyHorizontally()) {
        return;
    }
    m_velocity = lyr::Point2D();
    m_state->pose = PlayerState::Standing;
    stopPlayerSound();
    if (sprite() != nullptr && m_animations->current == m_animations->walk) {
        stopPlayerAnimation();
        playAnimation(m_animations->standing);
    }
}

void Player::clearPipelineTasks()
{
    ++*m_task_generation;
    // Copied first: deleting a task takes it out of the list.
    const lyr::Vector<lyr::pipeline::PausableDelayedTask*> pending = m_tasks.tasks();
    m_tasks.clear();
    for (lyr::pipeline::PausableDelayedTask* task : pending) {
        m_task_pipeline->removeFromPipeline(task, true);
    }
}

void Player::startPausableTask(const std::function<void()>& task, double milliseconds)
{
    if (!m_game) {
        return;
    }
    const std::shared_ptr<uint64_t> generation = m_task_generation;
    const uint64_t made = *generation;
    auto* step = new lyr::pipeline::PausableDelayedTask(lyr::pipeline::makeFunction([generation, made, task]() {
                                                            if (*generation == made && task) {
                                                                task();
                                                            }
                                                        }),
                                                        milliseconds);
    m_tasks.add(step);
    if (m_game->isPaused()) {
        step->pause();
    }
    m_task_pipeline = m_game->renderer()->pipeline();
    m_task_pipeline->insertStep(lyr::pipeline::PIT_End, step);
}

void Player::tryTakeDamageFromBody(lyr::p2d::Body*)
{
    if (!m_game || isInvincible()) {
        return;
    }
    GameplayProcess* process = m_game->gameplayProcess();
    if (process->doesPlayerHaveNoLifeLeft()) {
        m_state->invincible = true;
        m_state->invincibility_timer.start();
        m_velocity = lyr::Point2D();
        process->decrementLife(1);
        return;
    }
    enterAnimatedHurtState(true);
}

void Player::tryTakeDamageFromBall()
{
    if (m_game) {
        tryTakeDamageFromBody(m_game->gameplayProcess()->ballBody());
    }
}

void Player::tryTakeAbstractDamage()
{
    tryTakeDamageFromBody(nullptr);
}

void Player::enterAnimatedHurtState(bool takeLife)
{
    m_state->invincible = true;
    m_state->invincibility_timer.start();
    m_velocity = lyr::Point2D();
    m_state->pose = PlayerState::Standing;
    stopPlayerSound();
    if (!m_game) {
        return;
    }
    if (sprite() != nullptr) {
        stopPlayerAnimation();
        playAnimation(m_animations->standing);
    }
    GameplayProcess* process = m_game->gameplayProcess();
    if (takeLife) {
        process->decrementLife(1);
    }
    process->resetTimeToFinish();
}

void Player::tryDeflectBall()
{
    if (!m_game || !m_gohei_body || !isPunching()) {
        return;
    }
    GameplayProcess* process = m_game->gameplayProcess();
    lyr::p2d::Body* ball = process->ballBody();
    if (!ball) {
        return;
    }
    lyr::Point2D direction = ball->currentShape()->center() - m_gohei_body->currentShape()->center();
    if (isZero(direction.x()) && isZero(direction.y())) {
        direction = lyr::Point2D(0.0, 1.0);
    }
    direction.setY(std::fabs(direction.y()));
    ball->sheduleTangentialVelocity(lyr::p2d::unit(direction) * process->gameplaySettings()->max_ball_speed);
    m_game->playSound("sounds/ball_hit", false, false);
}

void Player::tryDeflectBullet(lyr::p2d::Body*, game::bullets::BulletRegistry*)
{
}

double Player::omamoriForcePower() const
{
    return 0.0;
}

void Player::killAllOmamories(lyr::p2d::World* world)
{
    // Copied: returning a shot changes the active list.
    const lyr::Vector<OmamoriStackEntry> shots = m_omamories->activeEntries();
    for (const OmamoriStackEntry& shot : shots) {
        if (lyr::Scene* scene = shot.shot_sprite->scene()) {
            scene->removeNode(shot.shot_sprite);
        }
        if (world) {
            world->removeBodyFromGroup("omamori", shot.body);
            world->removeBody(shot.body);
        }
        m_omamories->placeIntoStack(shot.shot_sprite);
    }
}

void Player::shootArtifactRocket(const lyr::String&)
{
}

void Player::forceReachPoint(double x, const jsglue::CompiledFunction& function)
{
    if (!m_game || sprite() == nullptr) {
        return;
    }
    lyr::log::Log::ref()->debug(fmt::format("game::player::Player::forceReachPoint: the temporary moves do not walk "
                                            "to {0}; the function runs at once",
                                            x));
    jsglue::CallbackCall call(m_game->context());
    call.call(function, __FILE__, __LINE__);
}

void Player::playFrontKickAnimation()
{
}

void Player::playFlyUpAnimation(bool)
{
}

} // namespace game::player
