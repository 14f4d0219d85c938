#pragma once

#include "core/geometry2d.h"
#include "threads/timer.h"

#include <cstdint>

class Game;

namespace game::player
{

/// What the player's moves read and write: pose, flags, the five move and cool-down timers and the tuning values
/// the scripts give ("game.GameplayProcess.*"). Times in ms, speeds in px/s, positions in px.
struct PlayerState
{
    enum Pose : int32_t
    {
        Standing = 0,
        Turning = 1,
        Walking = 2,
    };

    /// Constructor values; the five timers stopped.
    PlayerState() = default;

    /// Reads the tuning values from the game's scripts and clears the flags; the timers stay as they are. A key the
    /// scripts do not give as a number leaves its field as it is. Only the three speeds follow the window height.
    void reset(Game* game);
    /// Running timers run on through a pause: paused time counts toward the windows and the cool-down.
    void pause();
    /// A timer that a stop-first read froze is read afresh; a running or never-started one is left as it is.
    void resume();

    Pose pose = Standing;
    bool invincible = false;
    bool punching = false;
    bool punched_once = false;
    double max_invincibility_time_after_damage = 0.0;
    double max_damage_frame_time = 0.0;
    double min_time_between_punches = 0.0;
    double deflect_ball_rotation_friction = 0.0;
    double deflect_ball_restitution_coefficient = 0.0;
    bool can_move = true;
    bool can_punch = true;
    double schedule_multiply_distance = 1.0;
    double walking_speed = 0.0;
    lyr::PausableTimer invincibility_timer;
    lyr::PausableTimer punch_timer;
    lyr::PausableTimer slide_kick_timer;
    lyr::PausableTimer flip_kick_timer;
    bool slide_kicking = false;
    double slide_kick_speed = 0.0;
    double slide_kick_duration = 0.0;
    double slide_kick_restitution_coefficient = 0.0;
    bool flip_kicking = false;
    double flip_kick_duration = 0.0;
    double flip_kick_restitution_coefficient = 0.0;
    double flip_kick_vertical_force_power = 0.0;
    double default_punch_vertical_force_power = 0.0;
    bool shot_once = false;
    lyr::PausableTimer shot_cooldown_timer;
    double shot_speed = 0.0;
    double shoot_omamori_cooldown = 0.0;
    double shoot_omamori_scatter = 0.0;
    lyr::Point2D shot_offset_idle;
    lyr::Point2D shot_offset_move;
    double shoot_omamori_force_power = 0.0;
    double default_ball_speed_fix_y = 0.0;
};

/// A stop-first read: the timer's time up to now, the timer left stopped there (an elapsed-only read then gives the
/// same time until the next stop-first read or a resume).
inline double readAfresh(lyr::PausableTimer& timer)
{
    timer.stop();
    return timer.elapsed();
}

} // namespace game::player
