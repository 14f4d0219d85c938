// Stand-in until subsystem 12: temporary bodies of the player's strikes, damage and shots, working: a punch opens the state's punch window and plays the punch once, inside which the ball is sent up at the maximum ball speed; a hit at most once per invincibility window; it leaves out the slide and flip kicks, deflected bullets, the shots, the rockets and the hurt animations.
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

// Tolerant comparison: 0.0000005 counts as zero, 0.00001 does not.
bool isZero(double value)
{
    return std::fabs(value) < 1e-6;
}

} // namespace

// With force set, a punch is refused while the last one's window is open; without it, the window
// simply opens anew, which startWalk() uses to carry a punch through a turn. The window opens even
// when there is no sprite or animation to show it.
bool Player::tryPerformPunch(bool force)
{
    if (force && isPunching()) {
        return false;
    }
    m_state->punching = true;
    m_state->punched_once = true;
    m_state->punch_timer.start();
    lyr::animations::Instance* punch = m_animations->punch;
    if (sprite() != nullptr && punch != nullptr) {
        stopPlayerAnimation();
        // The callback stays on the animation, so it is added only on the first punch. Adding it
        // each time would run it several times at the end.
        if (punch->endCallbackCount() == 0) {
            // The punch plays once; then the walk or the standing animation comes back.
            const std::shared_ptr<bool> alive = m_alive;
            punch->addCallbackOnEnd(lyr::animations::makeFunctionCall([this, alive]() {
                // Another animation may have replaced the punch by now, and then it must not be
                // overridden.
                if (*alive && m_animations->current == m_animations->punch) {
                    // The pose alone is not enough: the walk comes back only if the player is
                    // still moving horizontally.
                    const bool walking = m_state->pose == PlayerState::Walking && isMovingOnlyHorizontally();
                    playAnimation(walking ? m_animations->walk : m_animations->standing);
                }
            }));
        }
        playAnimation(punch);
    }
    return true;
}

// The punching flag can outlast the window, so the time decides. With a window of 300 ms, 300
// still counts and 301 does not.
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
    // Stopping first brings the elapsed time up to now; without it a timer frozen by an earlier
    // read would keep the window open. The next hit starts the timer again.
    m_state->invincibility_timer.stop();
    if (m_state->invincible && m_state->invincibility_timer.elapsed() <= m_state->max_invincibility_time_after_damage) {
        return true;
    }
    // Clearing the flag here, in a const method, ends the window for other readers of the state
    // too.
    m_state->invincible = false;
    return false;
}

void Player::tryShoot()
{
}

// The body is not looked at, so null is fine. A hit inside the invincibility window has no effect.
void Player::tryTakeDamageFromBody(lyr::p2d::Body*)
{
    if (!m_game || isInvincible()) {
        return;
    }
    GameplayProcess* process = m_game->gameplayProcess();
    // With no life left the hurt state is skipped: no standing animation and no reset of the
    // finish time. Invincibility is set before the life is taken, so a further hit during that
    // call is refused.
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

// Does not ask isInvincible() itself; callers that need the window respected must check first.
// With takeLife false the player gets the invincibility and the time reset without losing a life.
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
    // With both centres on the same spot there is no direction to scale to unit length, so the
    // ball goes straight up.
    if (isZero(direction.x()) && isZero(direction.y())) {
        direction = lyr::Point2D(0.0, 1.0);
    }
    // The ball is never sent downwards. An offset of (3, -4) becomes (3, 4), its unit vector is
    // (0.6, 0.8), and a maximum speed of 500 gives (300, 400).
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
        // Without a world only the scene and the pool are dealt with; the bodies are not removed
        // from any world.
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

void Player::cancelSlideOrFlipKickAnimation()
{
}

void Player::tryPerformFlipKick()
{
}

} // namespace game::player
