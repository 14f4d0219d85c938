// The player's strikes (punch, slide kick, flip kick), what they do to the ball and to bullets, and the hits the
// player takes: the punch shield, lives, the hurt animation, invincibility and blinking.
#include "game/player/player.h"

#include "game/bullets/bullet.h"
#include "game/bullets/bulletregistry.h"
#include "game/game.h"
#include "game/gameplayprocess.h"

#include "animations/animationsanimations.h"
#include "animations/animationsinstance.h"
#include "animations/callback.h"
#include "log/log.h"
#include "os/irrklang/irrklang.h"
#include "p2d/body.h"
#include "p2d/bouncesolver.h"
#include "p2d/collisionshapes.h"
#include "p2d/findcontactpoints.h"
#include "render/renderer.h"
#include "render/settings.h"
#include "scene/sprite2d.h"

#include <cmath>

namespace game::player
{

namespace
{

constexpr const char* LogSource = "game\\player\\player";
constexpr const char* BackFrame = "tavri_main/tavri_back_1";

// The tolerance is absolute: a vertical speed of 0.0000005 counts as zero, one of 0.00001 does
// not.
bool isZero(double value)
{
    return std::fabs(value) < 1e-6;
}

/// A kick's window read afresh: the flag set and the time at most the limit; the flag stays.
bool kickWindowOpen(bool flag, lyr::PausableTimer& timer, double limit)
{
    // The flag is tested first, so the timer of a kick that is not under way is not read. The
    // limit itself still counts as open.
    return flag && readAfresh(timer) <= limit;
}

/// A move's window read with elapsed only: the flag set and the time at most the limit; a window found over clears
/// its flag.
bool windowOpen(bool& flag, const lyr::PausableTimer& timer, double limit)
{
    if (!flag) {
        return false;
    }
    if (timer.elapsed() <= limit) {
        return true;
    }
    // The flag is taken by reference so that the expiry is remembered: later calls stop at the
    // flag and do not look at the timer.
    flag = false;
    return false;
}

double circleRadius(const lyr::p2d::Body* body)
{
    // A shape that is not a circle gives 0, and reFixBallPosition() then treats the body as a
    // point.
    const auto* circle = dynamic_cast<const lyr::p2d::Circle*>(body->currentShape());
    return circle != nullptr ? circle->radius() : 0.0;
}

} // namespace

// One button gives two moves: a slide kick while the player moves only horizontally, a standing
// punch otherwise. A slide kick still in its window refuses both. With checkAllowed false the test
// of canPerformPunch() is skipped, but the slide kick test is not. Returns true when either move
// began.
bool Player::tryPerformPunch(bool checkAllowed)
{
    if (kickWindowOpen(m_state->slide_kicking, m_state->slide_kick_timer, m_state->slide_kick_duration)) {
        return false;
    }
    if (checkAllowed && !canPerformPunch()) {
        return false;
    }
    if (isMovingOnlyHorizontally()) {
        m_state->slide_kicking = true;
        m_state->slide_kick_timer.start();
        stopPlayerSound();
        stopPlayerAnimation();
        playPlayerSound("sounds/slide_kick_main", false);
        if (lyr::Sprite2D* bound = sprite()) {
            bound->set("tavri_punch/tavri_slide_kick_jump_1");
        }
        playAnimation(m_animations->slide_kick);
        const double speed = m_state->slide_kick_speed;
        // The kick keeps the direction of the walk and replaces its speed: with a slide speed of
        // 400, a velocity of -150 becomes -400 and one of 150 becomes 400.
        m_velocity.setX(m_velocity.x() < 0.0 ? -speed : speed);
        lyr::log::Log::ref()->debug("PERFORMING SLIDE_KICK!", LogSource, __LINE__);
        return true;
    }

    // From here on canPerformPunch() consults the punch timer; before the first punch it has no
    // start worth measuring from.
    m_state->punched_once = true;
    m_state->punch_timer.start();
    m_state->punching = true;
    playPlayerSound("sounds/swing1", false);
    stopPlayerAnimation();
    if (m_game) {
        m_game->renderer()->pipeline()->removeByMarkWith("tavri_turn", true);
    }
    m_tasks.clear();
    if (lyr::animations::Instance* punch = m_animations->punch) {
        // The same instance serves each punch, so the callback of the previous one has to go, or
        // the handlers would pile up and run together.
        punch->clearCallbacksOnEnd();
        // The lambda holds its own share of the flag, so it can still read it after the player is
        // gone. It must test the flag before it touches any member through this.
        const std::shared_ptr<bool> alive = m_alive;
        punch->addCallbackOnEnd(lyr::animations::makeFunctionCall([this, alive]() {
            if (!*alive) {
                return;
            }
            if (lyr::Sprite2D* bound = sprite()) {
                bound->set(BackFrame);
            }
            playAnimation(m_animations->standing);
            m_state->pose = PlayerState::Standing;
        }));
        playAnimation(punch);
    }
    lyr::log::Log::ref()->debug("PERFORMING PUNCH!", LogSource, __LINE__);
    return true;
}

// The tests run from the cheapest lock to the cooldown. A hit or a flip kick takes can_punch away
// until its animation ends; the first punch needs no cooldown; later ones wait for the damage
// window plus the pause between punches.
bool Player::canPerformPunch() const
{
    if (!m_state->can_punch) {
        return false;
    }
    if (!m_state->punched_once) {
        return true;
    }
    if (isPunching()) {
        return false;
    }
    // The pause is counted from the end of the damage window, while the timer runs from the
    // punch's start: with a window of 300 and a pause of 200 the next punch is allowed from 500
    // on.
    return readAfresh(m_state->punch_timer) >= m_state->max_damage_frame_time + m_state->min_time_between_punches;
}

// Although const, this may lower the punching flag: the state is reached through a pointer, and
// windowOpen() clears a flag whose time has run out.
bool Player::isPunching() const
{
    return windowOpen(m_state->punching, m_state->punch_timer, m_state->max_damage_frame_time);
}

bool Player::isSlideKicking() const
{
    return windowOpen(m_state->slide_kicking, m_state->slide_kick_timer, m_state->slide_kick_duration);
}

bool Player::isFlipKicking() const
{
    return windowOpen(m_state->flip_kicking, m_state->flip_kick_timer, m_state->flip_kick_duration);
}

// Unlike isSlideKicking(), asking here leaves an expired flag set, so the question does not change
// what tryPerformFlipKick() and endKicks() find.
bool Player::isInSlideKickingState() const
{
    return m_state->slide_kicking && m_state->slide_kick_timer.elapsed() <= m_state->slide_kick_duration;
}

bool Player::isInFlipKickingState() const
{
    return kickWindowOpen(m_state->flip_kicking, m_state->flip_kick_timer, m_state->flip_kick_duration);
}

// There are two ways into a flip kick: out of a slide kick whose window is still open, or out of a
// running flip kick near its end. An expired slide kick whose flag is still set ends the attempt
// without trying the second way.
void Player::tryPerformFlipKick()
{
    if (m_state->slide_kicking) {
        if (!kickWindowOpen(true, m_state->slide_kick_timer, m_state->slide_kick_duration)) {
            return;
        }
        if (m_game && isMovingOnlyHorizontally()) {
            stop(false);
        }
        startFlipKick();
        lyr::log::Log::ref()->debug("PERFORMING FLIP KICK FROM SLIDE KICK!", LogSource, __LINE__);
        return;
    }
    if (!m_state->flip_kicking) {
        return;
    }
    // A flip kick can be chained in the last third of the one before, both ends included: with a
    // duration of 900 that is from 600 to 900.
    const double duration = m_state->flip_kick_duration;
    if (readAfresh(m_state->flip_kick_timer) >= duration * 2.0 / 3.0 &&
        readAfresh(m_state->flip_kick_timer) <= duration) {
        startFlipKick();
        lyr::log::Log::ref()->debug("PERFORMING FLIP KICK!", LogSource, __LINE__);
    }
}

// Locks movement and punching for the length of the animation; the end callback gives both back
// and returns the player to the standing pose.
void Player::startFlipKick()
{
    stopPlayerAnimation();
    m_state->can_move = false;
    m_state->can_punch = false;
    if (lyr::animations::Instance* flip = m_animations->flip_kick) {
        flip->clearCallbacksOnEnd();
        const std::shared_ptr<bool> alive = m_alive;
        flip->addCallbackOnEnd(lyr::animations::makeFunctionCall([this, alive]() {
            if (!*alive) {
                return;
            }
            m_state->can_move = true;
            m_state->can_punch = true;
            if (lyr::Sprite2D* bound = sprite()) {
                bound->set(BackFrame);
            }
            playAnimation(m_animations->standing);
            m_state->pose = PlayerState::Standing;
        }));
        playAnimation(flip);
    }
    playPlayerSound("sounds/swing2", false);
    // The slide flag must fall here: tryDeflectBall() tests the slide before the flip, and
    // tryPerformFlipKick() would take the slide branch again instead of the chaining one.
    m_state->slide_kicking = false;
    m_state->flip_kicking = true;
    // Starting the timer again gives a chained kick a full window of its own.
    m_state->flip_kick_timer.start();
}

// Changes the picture and the sound of the steps, not the strike: the kick flags and timers stay
// as they are, and lowering them is the work of endKicks().
void Player::cancelSlideOrFlipKickAnimation()
{
    stopPlayerAnimation();
    if (lyr::Sprite2D* bound = sprite()) {
        bound->set(BackFrame);
    }
    if (isMovingOnlyHorizontally()) {
        playAnimation(m_animations->walk);
        startPlayingFootstepSound();
    } else {
        playAnimation(m_animations->standing);
        m_state->pose = PlayerState::Standing;
    }
}

// Sets the solver up for the strike under way, lets it bounce the ball off the gohei body, then
// adjusts the position and velocity the bounce scheduled. Without an open strike window, a ball or
// a solver nothing happens.
void Player::tryDeflectBall() const
{
    if (!m_game || !m_gohei_body) {
        return;
    }
    PlayerState& state = *m_state;
    const bool slide = kickWindowOpen(state.slide_kicking, state.slide_kick_timer, state.slide_kick_duration);
    const bool flip = kickWindowOpen(state.flip_kicking, state.flip_kick_timer, state.flip_kick_duration);
    const bool punch = isPunching();
    if (!slide && !flip && !punch) {
        return;
    }
    GameplayProcess* process = m_game->gameplayProcess();
    lyr::p2d::Body* ball = process->ballBody();
    lyr::p2d::BounceSolver* solver = process->bounceSolver();
    if (ball == nullptr || solver == nullptr) {
        return;
    }

    // The solver goes back to its defaults after every bounce.
    double restitution = state.deflect_ball_restitution_coefficient;
    // The values of the punch are the starting point. A slide overrides them before a flip does,
    // and its force of 0 makes the vertical push further down fall away.
    double force = state.default_punch_vertical_force_power;
    if (slide) {
        restitution = state.slide_kick_restitution_coefficient;
        force = 0.0;
    } else if (flip) {
        restitution = state.flip_kick_restitution_coefficient;
        force = state.flip_kick_vertical_force_power;
    }
    solver->pushRotationFriction(state.deflect_ball_rotation_friction, 1);
    solver->pushRestitutionCoefficient(restitution);
    m_game->playSound("sounds/ball_hit", false, false);
    try {
        solver->bounce(ball, m_gohei_body.get());
    } catch (const lyr::p2d::CannotDetermineContactPoints&) {
        // Without contact points there is no bounce to build on, so the position and velocity
        // steps below are skipped.
        lyr::log::Log::ref()->warning("Cannot determine contact points, when deflecting ball", LogSource, __LINE__);
        return;
    }

    if (ball->willPositionChange()) {
        // Corrected twice: first so that the step is stretched from a place inside the field, then
        // because the stretched step may cross a border again. From (100, 50) to (104, 53) with a
        // factor of 2, the ball is sent to (108, 56).
        reFixBallPosition();
        const lyr::Point2D p = ball->position();
        const lyr::Point2D n = ball->nextPosition();
        ball->shedulePosition(p + (n - p) * state.schedule_multiply_distance);
        reFixBallPosition();
    }
    if (std::fabs(force) >= 1e-6) {
        // The push is added to the velocity the bounce scheduled, if there is one; adding it to
        // the current velocity then would throw the bounce away.
        lyr::Point2D v = ball->willTangentialVelocityChange() ? ball->nextTangentialVelocity()
                                                               : ball->tangentialVelocity();
        v.setY(v.y() + force);
        ball->sheduleTangentialVelocity(v);
    }
    if (ball->willTangentialVelocityChange()) {
        lyr::Point2D v = ball->nextTangentialVelocity();
        const double least = 0.75 * std::fabs(state.slide_kick_speed);
        if (slide && least > std::fabs(v.x())) {
            v.setX(v.x() > 0.0 ? least : -least);
        }
        // The ball must leave a strike upwards. A vertical speed that is negative, zero or within
        // 1e-6 of zero is replaced by the fixed one, or the ball could roll level or fall back.
        if (v.y() <= 0.0 || isZero(v.y())) {
            v.setY(state.default_ball_speed_fix_y);
            ball->sheduleTangentialVelocity(v);
        }
    }
}

// Keeps the scheduled position inside the left, right and bottom borders; the top is not tested. A
// ball without a scheduled move is left alone.
void Player::reFixBallPosition() const
{
    if (!m_game) {
        return;
    }
    lyr::p2d::Body* ball = m_game->gameplayProcess()->ballBody();
    if (ball == nullptr || !ball->willPositionChange()) {
        return;
    }
    const double r = circleRadius(ball);
    const double g = getGoheiCollisionBodyRadius();
    const double width = m_game->renderer()->settings()->width();
    const lyr::Point2D n = ball->nextPosition();
    if (n.x() - r <= 0.0) {
        // With a ball radius of 20, a gohei radius of 30 and a width of 800, a ball bound for x =
        // 15 goes to (21, 51) and one bound for x = 790 to (779, 51).
        ball->shedulePosition(lyr::Point2D(r + 1.0, r + g + 1.0));
    }
    if (n.x() + r >= width) {
        ball->shedulePosition(lyr::Point2D(width - 1.0 - r, r + g + 1.0));
    }
    // Read again, since a side correction may have replaced the position. Testing the old one
    // could put the ball back at its x outside the border.
    const lyr::Point2D again = ball->nextPosition();
    if (again.y() - r <= 0.0) {
        ball->shedulePosition(lyr::Point2D(again.x(), r + g + 1.0));
    }
}

void Player::tryDeflectBullet(lyr::p2d::Body* bulletBody, game::bullets::BulletRegistry* registry) const
{
    PlayerState& state = *m_state;
    const bool slide = kickWindowOpen(state.slide_kicking, state.slide_kick_timer, state.slide_kick_duration);
    const bool flip = kickWindowOpen(state.flip_kicking, state.flip_kick_timer, state.flip_kick_duration);
    const bool punch = isPunching();
    if ((!slide && !flip && !punch) || registry == nullptr || bulletBody == nullptr) {
        return;
    }
    // A struck bullet is removed, not bounced. A body the registry has no bullet for, or a bullet
    // that is not deflectable, is left as it is.
    const game::bullets::Bullet* bullet = registry->bulletByBody(bulletBody);
    if (bullet != nullptr && bullet->isDeflectable()) {
        registry->killByBody(bulletBody);
    }
}

// Closes both kick windows at once, whatever time they had left. A punch is not touched.
void Player::endKicks()
{
    if (m_state->slide_kicking) {
        m_state->slide_kicking = false;
        m_state->slide_kick_timer.stop();
    }
    if (m_state->flip_kicking) {
        m_state->flip_kicking = false;
        m_state->flip_kick_timer.stop();
    }
}

// Invincibility runs out when someone asks: the first question after the limit lowers the flag.
// The limit itself still protects.
bool Player::isInvincible() const
{
    if (!m_state->invincible) {
        return false;
    }
    if (readAfresh(m_state->invincibility_timer) <= m_state->max_invincibility_time_after_damage) {
        return true;
    }
    m_state->invincible = false;
    return false;
}

// An open punch window shields from the hit, a kick does not and is cut short by it. The hurt
// animation is chosen first because enterAnimatedHurtState() plays the chosen one. Without a game
// nothing follows that choice.
void Player::tryTakeDamageFromBody(lyr::p2d::Body* source)
{
    if (isPunching() || isInvincible()) {
        return;
    }
    lyr::log::Log::ref()->debug("TAKING DAMAGE!", LogSource, __LINE__);
    computeHurtAnimation(source);
    if (!m_game) {
        return;
    }
    GameplayProcess* process = m_game->gameplayProcess();
    // With no life left there is no hurt animation and no invincibility: the player is frozen with
    // its kicks ended before the process is told of the loss.
    if (process->doesPlayerHaveNoLifeLeft()) {
        m_velocity = lyr::Point2D();
        m_state->can_move = false;
        m_state->can_punch = false;
        endKicks();
        // A frozen player walks no more: the footstep loop ends with the walk.
        if (m_footsteps) {
            stopPlayerSound();
        }
        stopPlayerAnimation();
        process->decrementLife(1);
        return;
    }
    endKicks();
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

void Player::computeHurtAnimation(lyr::p2d::Body* source) const
{
    PlayerAnimations& animations = *m_animations;
    if (source == nullptr) {
        animations.chosen_hurt = animations.hurt_down_left;
        return;
    }
    // A source level with the player's centre counts as above, and one without horizontal speed as
    // not moving left. One at y = 300 over a centre at 200, moving at -50, picks hurt_up_right.
    const bool above = source->position().y() >= bodyCenter().y();
    const bool towardsLeft = source->tangentialVelocity().x() < 0.0;
    if (above) {
        animations.chosen_hurt = towardsLeft ? animations.hurt_up_right : animations.hurt_up_left;
    } else {
        animations.chosen_hurt = towardsLeft ? animations.hurt_down_right : animations.hurt_down_left;
    }
}

// Stops and locks the player until onHurtAnimationEnd(). With loseLife false the same state is
// entered at no cost in lives.
void Player::enterAnimatedHurtState(bool loseLife)
{
    m_state->invincible = true;
    // The time runs from the hit, not from the end of the hurt animation, so that animation uses
    // up part of the protection.
    m_state->invincibility_timer.start();
    m_velocity = lyr::Point2D();
    if (!m_game) {
        return;
    }
    GameplayProcess* process = m_game->gameplayProcess();
    if (loseLife) {
        process->decrementLife(1);
    }
    m_game->playSound("sounds/death1", false, false);
    if (lyr::Sprite2D* bound = sprite()) {
        bound->setFlipX(false);
    }
    m_state->can_move = false;
    m_state->can_punch = false;
    process->resetTimeToFinish();
    // A hurt player walks no more: the footstep loop ends with the walk.
    if (m_footsteps) {
        stopPlayerSound();
    }
    stopPlayerAnimation();
    // Nothing chose one when no hit came since the binding.
    lyr::animations::Instance* hurt =
        m_animations->chosen_hurt != nullptr ? m_animations->chosen_hurt : m_animations->hurt_down_left;
    if (hurt == nullptr) {
        return;
    }
    hurt->disableStateRestoringOnFinish();
    // The end callback stays while the instance holds it alone: a hit allocates nothing of its own.
    if (hurt->endCallbackCount() != 1 || !hurt->holdsCallbackOnEnd(m_hurt_end)) {
        hurt->clearCallbacksOnEnd();
        const std::shared_ptr<bool> alive = m_alive;
        lyr::animations::Callback* end = lyr::animations::makeFunctionCall([this, alive]() {
            if (*alive) {
                onHurtAnimationEnd();
            }
        });
        m_hurt_end = end;
        hurt->addCallbackOnEnd(end);
    }
    playAnimation(hurt);
}

// Gives control back and starts the blinking as a second animation beside the standing one.
void Player::onHurtAnimationEnd()
{
    m_state->can_move = true;
    m_state->can_punch = true;
    if (lyr::Sprite2D* bound = sprite()) {
        bound->set(BackFrame);
    }
    m_state->pose = PlayerState::Standing;
    playAnimation(m_animations->standing);
    // Kept so that the end of the blinking can stop the sound if it is still held then.
    m_hurt_sound = m_game->playSound("sounds/death2", false, false);
    lyr::animations::Instance* blinking = m_animations->blinking;
    lyr::animations::Animations* animations = animationsProcess();
    if (blinking == nullptr || animations == nullptr) {
        return;
    }
    blinking->clearCallbacksOnEnd();
    const std::shared_ptr<bool> alive = m_alive;
    blinking->addCallbackOnEnd(lyr::animations::makeFunctionCall([this, alive]() {
        if (!*alive) {
            return;
        }
        m_animations->secondary = nullptr;
        if (m_hurt_sound) {
            m_hurt_sound->stop();
            m_hurt_sound = nullptr;
        }
    }));
    // Added directly and remembered as secondary, because playAnimation() has just been used for
    // the standing animation, which goes on underneath.
    animations->add(blinking);
    m_animations->secondary = blinking;
    // The hurt animation may end while the game is paused; the new blinking must then wait like
    // the rest.
    if (m_game->isPaused()) {
        blinking->pause();
    }
}

} // namespace game::player
