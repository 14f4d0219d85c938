#include "game/player/playerstate.h"

#include "game/game.h"

#include "log/log.h"
#include "render/renderer.h"
#include "render/settings.h"

#include <cmath>

namespace game::player
{

namespace
{

const char* const Prefix = "game.GameplayProcess.";

/// The value of "game.GameplayProcess.<key>" when the scripts give a number.
lyr::Maybe<double> tuning(Game* game, const char* key)
{
    return game->evalAndGet<double>(lyr::String(Prefix) + key);
}

/// Stores the value of the key, multiplied by the scale, when there is one.
void read(Game* game, const char* key, double& field, double scale = 1.0)
{
    const lyr::Maybe<double> value = tuning(game, key);
    if (value.exists()) {
        field = value.value() * scale;
    }
}

} // namespace

void PlayerState::reset(Game* game)
{
    pose = Standing;
    invincible = false;
    punching = false;
    punched_once = false;
    can_move = true;
    can_punch = true;
    slide_kicking = false;
    flip_kicking = false;
    shot_once = false;
    if (game == nullptr) {
        return;
    }

    // A height of 0 or below, or not finite, would make the speeds infinite, reversed or NaN: taken as missing.
    double scale = 1.0;
    const lyr::Maybe<double> defaultHeight = tuning(game, "defaultScreenHeight");
    if (defaultHeight.exists() && std::isfinite(defaultHeight.value()) && defaultHeight.value() > 0.0) {
        scale = game->renderer()->settings()->height() / defaultHeight.value();
    } else {
        lyr::log::Log::ref()->warning("defaultScreenHeight is not positive; player speeds are not scaled");
    }

    read(game, "maxInvincibilityTimeAfterDamage", max_invincibility_time_after_damage);
    read(game, "maxDamageFrameTime", max_damage_frame_time);
    read(game, "minTimeBetweenPunches", min_time_between_punches);
    read(game, "deflectBallRotationFriction", deflect_ball_rotation_friction);
    read(game, "deflectBallRestitutionCoefficient", deflect_ball_restitution_coefficient);
    read(game, "scheduleMultiplyDistance", schedule_multiply_distance);
    read(game, "defaultHorizontalSpeed", walking_speed, scale);
    read(game, "defaultBallSpeedFixY", default_ball_speed_fix_y);
    read(game, "slideKickHorizontalSpeed", slide_kick_speed, scale);
    read(game, "slideKickDuration", slide_kick_duration);
    read(game, "slideKickRestitutionCoefficient", slide_kick_restitution_coefficient);
    read(game, "flipKickDuration", flip_kick_duration);
    read(game, "flipKickRestitutionCoefficient", flip_kick_restitution_coefficient);
    read(game, "flipKickVerticalForcePower", flip_kick_vertical_force_power);
    read(game, "defaultPunchVerticalForcePower", default_punch_vertical_force_power);
    read(game, "shootOmamoriSpeed", shot_speed, scale);
    read(game, "shootOmamoriCooldown", shoot_omamori_cooldown);
    read(game, "shootOmamoriScatter", shoot_omamori_scatter);
    double x = shot_offset_idle.x();
    double y = shot_offset_idle.y();
    read(game, "shootOmamoriOffsetIdleX", x);
    read(game, "shootOmamoriOffsetIdleY", y);
    shot_offset_idle = lyr::Point2D(x, y);
    x = shot_offset_move.x();
    y = shot_offset_move.y();
    read(game, "shootOmamoriOffsetMoveX", x);
    read(game, "shootOmamoriOffsetMoveY", y);
    shot_offset_move = lyr::Point2D(x, y);
    read(game, "shootOmamoriForcePower", shoot_omamori_force_power);
}

void PlayerState::pause()
{
    // The engine's pause would hold a timer for good (a paused timer ignores stop), and the windows must count
    // paused time anyway: the timers keep running.
}

void PlayerState::resume()
{
    for (lyr::PausableTimer* timer :
         {&invincibility_timer, &punch_timer, &slide_kick_timer, &flip_kick_timer, &shot_cooldown_timer}) {
        // Started and not running: frozen by a stop-first read, which a stop reads afresh.
        if (timer->started() && !timer->running()) {
            timer->stop();
        }
    }
}

} // namespace game::player
